// gt_dump TABLE T_SKY T_EARTH
//
// Reads a far-field table with the calculator's own reader (both passes, over a host
// with a virtual clock, no sound and no boxes), computes the average gain and, for
// every alpha 0..90, the zone integrals, the noise temperatures and G/T, and prints
// every value in C's hexadecimal floating form, so that two builds or a hand
// calculation can be compared bit for bit.
//
// Output: `name value` lines for max_gain, max_gain_phi, max_gain_theta, sky_zones,
// earth_zones, avg_gain, avg_gain_dbi and t_loss, then one line per alpha:
// `alpha sky earth t_pattern t_total g_over_t`.
// Exit status: 0 done; 1 the run stopped (a run-time error or a fatal table
// message, described on stderr); 2 bad arguments.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

#include "calculator/calculator.h"
#include "calculator/noise_model.h"
#include "host/entry_grammar.h"
#include "host/host.h"

namespace {

// Pauses of the reader cost nothing: time only moves when someone sleeps.
class VirtualClock final : public host::Clock {
public:
    int64_t now_ms() override { return now_.load(); }
    void sleep_ms(int64_t ms) override {
        if (ms > 0) now_ += ms;
        std::this_thread::yield();
    }
    bool wall_time(std::time_t& out) override {
        out = std::time(nullptr);
        return out != static_cast<std::time_t>(-1);
    }

private:
    std::atomic<int64_t> now_{0};
};

class NoSound final : public host::SoundSink {
public:
    void play_beep() override {}
};

// "Unhandled Error #" boxes are answered No: the run ends instead of going on.
class NoBoxes final : public host::MessageBoxes {
public:
    bool yes_no(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "gt_dump: %s: %s\n", caption.c_str(), text.c_str());
        return false;
    }
    void ok(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "gt_dump: %s: %s\n", caption.c_str(), text.c_str());
    }
};

// A temperature as typed at the prompt: the entry must be one the line input lets
// stand, and its value one the prompt accepts.
bool parse_temperature(const char* text, float& out) {
    if (!host::entry::valid_prefix(host::entry::Kind::Single, text)) return false;
    out = host::entry::single_value(text);
    return out >= 0.0f && out < calc::TEMPERATURE_LIMIT_K;
}

void put_hex(std::string& out, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %a", v);
    out += buf;
}

void put_value(std::string& out, const char* name, double v) {
    out += name;
    put_hex(out, v);
    out += '\n';
}

void put_integer(std::string& out, const char* name, long v) {
    out += name;
    out += ' ';
    out += std::to_string(v);
    out += '\n';
}

enum class Outcome { Running, Done, Trapped, Halted, Failed };

struct Job {
    calc::Calculator* calculator = nullptr;
    host::Host* host = nullptr;
    std::string output;
    std::string failure;
    std::atomic<Outcome> outcome{Outcome::Running};
};

void dump(Job& job) {
    calc::Calculator& c = *job.calculator;
    host::Host& h = *job.host;
    c.read_far_field_table();
    c.compute_average_gain();
    const calc::RunData& d = c.data();
    std::string& out = job.output;
    put_value(out, "max_gain", d.max_gain);
    put_integer(out, "max_gain_phi", d.max_gain_phi);
    put_integer(out, "max_gain_theta", d.max_gain_theta);
    put_value(out, "sky_zones", d.average.sky_zones);
    put_value(out, "earth_zones", d.average.earth_zones);
    put_value(out, "avg_gain", d.average.avg_gain);
    put_value(out, "avg_gain_dbi", d.average.avg_gain_dbi);
    put_value(out, "t_loss", d.average.t_loss);
    const double ln_10 = h.log_checked(10.0);
    for (int16_t alpha = 0; alpha <= 90; ++alpha) {
        c.zone_integrals(alpha);
        const double sky = d.sky[static_cast<size_t>(alpha)];
        const double earth = d.earth[static_cast<size_t>(alpha)];
        const calc::NoiseTemperatures t = calc::noise_temperatures(sky, earth, d.t_sky, d.t_earth, d.average.avg_gain);
        if (!(t.t_total > 0)) {
            // The program stops here with error 5 (a logarithm of T_total <= 0).
            job.failure = "error 5 (Illegal function call): T_total " + std::to_string(t.t_total) + " at alpha " +
                          std::to_string(alpha);
            job.outcome = Outcome::Failed;
            return;
        }
        const double gt = calc::g_over_t(d.max_gain, h.log_checked(t.t_total), ln_10);
        out += std::to_string(alpha);
        for (double v : {sky, earth, t.t_pattern, t.t_total, gt}) put_hex(out, v);
        out += '\n';
    }
    job.outcome = Outcome::Done;
}

void run_on_calculator_thread(Job& job) {
    try {
        dump(job);
    } catch (const host::TrapEntry&) {
        job.failure = "error " + std::to_string(job.host->err_code()) + " (" +
                      host::error_message(job.host->err_code()) + ") at location label " +
                      std::to_string(static_cast<long>(job.host->err_line())) + ", statement " +
                      std::to_string(job.host->error_source_line());
        job.outcome = Outcome::Trapped;
    } catch (const host::ThreadHalted&) {
        job.outcome = Outcome::Halted;
    } catch (const std::exception& e) {
        job.failure = e.what();
        job.outcome = Outcome::Failed;
    }
}

std::string screen_text(const host::Snapshot& s) {
    std::string text;
    for (int r = 0; r < host::SCREEN_ROWS; ++r) {
        std::string row;
        for (int col = 0; col < host::SCREEN_COLS; ++col) row += static_cast<char>(s.cells[static_cast<size_t>(r * host::SCREEN_COLS + col)].ch);
        row.erase(row.find_last_not_of(' ') + 1);
        if (!row.empty()) text += row + '\n';
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gt_dump TABLE T_SKY T_EARTH\n");
        return 2;
    }
    float t_sky = 0, t_earth = 0;
    if (!parse_temperature(argv[2], t_sky) || !parse_temperature(argv[3], t_earth)) {
        std::fprintf(stderr, "gt_dump: temperatures must be entries the prompt accepts: 0 <= T < 10000\n");
        return 2;
    }

    VirtualClock clock;
    NoSound sound;
    NoBoxes boxes;
    host::Host h(clock, sound, boxes);
    std::error_code ec;
    h.set_program_folder(std::filesystem::current_path(ec).string());
    calc::Calculator calculator(h);
    calculator.data().t_sky = t_sky;
    calculator.data().t_earth = t_earth;
    calculator.data().table_file_name = argv[1];

    Job job;
    job.calculator = &calculator;
    job.host = &h;
    std::thread worker([&] {
        h.arm_trap();
        run_on_calculator_thread(job);
    });
    // A fatal table message ends in the host's end of program, which waits for a key:
    // seen from here the calculator is idle. Close the "window" then.
    std::string stopped_screen;
    while (job.outcome.load() == Outcome::Running) {
        if (h.wait_idle_or_parked(20) && h.idle() && job.outcome.load() == Outcome::Running) {
            stopped_screen = "the run stopped with this screen:\n" + screen_text(h.snapshot());
            h.request_stop();
            break;
        }
    }
    worker.join();
    if (!stopped_screen.empty()) job.failure = stopped_screen;
    if (job.outcome.load() == Outcome::Done) {
        std::fwrite(job.output.data(), 1, job.output.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (job.failure.empty()) job.failure = "the run ended";
    std::fprintf(stderr, "gt_dump: %s\n", job.failure.c_str());
    return 1;
}
