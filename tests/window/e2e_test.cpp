// The real program under its own Xvfb: the window, what it shows, the keys that
// reach it, the beep it plays, and the ways it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <zlib.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/window/screen_font.h"
#include "screen_reader.h"
#include "tests/support/expected_results.h"
#include "tests/support/headless.h"
#include "tests/support/table_writer.h"
#include "tests/support/temp_folder.h"
#include "real_program.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using wintest::Child;
using wintest::ReadCell;

const std::string PROGRAM = ORVANE_PROGRAM;
using wintest::SKY_PROMPT;
using wintest::START_TITLE;

using support::TempFolder;

using wintest::font;
using wintest::RealProgram;

TEST_F(RealProgram, OpensItsWindowAtTheTopLeftWithTheStartTitle) {
    start();
    int wx = -1, wy = -1, w = 0, h = 0;
    ASSERT_TRUE(x->geometry(window, wx, wy, w, h));
    EXPECT_EQ(wx, 0);
    EXPECT_EQ(wy, 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    EXPECT_EQ(x->title_of(window), START_TITLE);
}

void expect_banner_and_prompt(const std::vector<ReadCell>& s) {
    EXPECT_EQ(wintest::trimmed(wintest::row_text(s, 1)), " Orvane_lite_V1-56");
    EXPECT_TRUE(wintest::row_in_colour(s, 1, 14));
    EXPECT_EQ(wintest::trimmed(wintest::row_text(s, 2)),
              " Computation of G/T from Far Field Table by Brask with Morvel, vers. 1.56");
    EXPECT_TRUE(wintest::row_in_colour(s, 2, 7));
    EXPECT_EQ(wintest::trimmed(wintest::row_text(s, 3)), "");
    EXPECT_TRUE(wintest::row_in_colour(s, 4, 7));
    for (const ReadCell& c : s) EXPECT_EQ(c.bg, 0);
}

TEST_F(RealProgram, ShowsTheBannerInItsColoursAndThenTheSkyPrompt) {
    start();
    expect_banner_and_prompt(wait_for(row_starts(4, SKY_PROMPT)));
}

TEST_F(RealProgram, TypedKeysReachTheLineInput) {
    start();
    wait_for(row_starts(4, SKY_PROMPT));
    type("12.5");
    const auto s = wait_for(row_starts(4, SKY_PROMPT + "12.5"));
    // The blinking cursor stands after the entry, when it is on.
    key("BackSpace");
    wait_for(row_starts(4, SKY_PROMPT + "12.  "));
    // A letter is no beginning of a number: refused, nothing shows.
    type("x");
    std::this_thread::sleep_for(300ms);
    const auto after = wait_for(row_starts(4, SKY_PROMPT + "12."));
    EXPECT_EQ(wintest::row_text(after, 4).substr(SKY_PROMPT.size(), 4), "12. ");
    // Enter takes the value: the earth prompt follows.
    key("Return");
    wait_for(row_starts(5, " Enter Earth Temperature (K)? "));
}

TEST_F(RealProgram, LatinOneCharactersArriveAsTheirBytes) {
    start();
    wait_for(row_starts(4, SKY_PROMPT));
    type("20\r");
    wait_for(row_starts(5, " Enter Earth Temperature (K)? "));
    type("290\r");
    const std::string prompt = " Enter FFTab's file name  _ _ _ .txt? ";
    wait_for(row_starts(7, prompt));
    ASSERT_TRUE(x->add_keysyms({"eacute", "sterling"}));
    type("a\xc3\xa9\xc2\xa3");  // "a", e acute and the pound sign, as UTF-8 for xdotool
    const size_t at = 6 * 80 + prompt.size();
    const auto s = wait_for([&](const std::vector<ReadCell>& cells) { return cells[at + 2].ch != ' '; });
    EXPECT_EQ(s[at].ch, 'a') << wintest::screen_dump(s);
    EXPECT_EQ(s[at + 1].ch, 0xE9);
    EXPECT_EQ(s[at + 2].ch, 0xA3);
}

TEST_F(RealProgram, CtrlNumLockPausesAndTheNextKeyOnlyResumes) {
    start();
    wait_for(row_starts(4, SKY_PROMPT));
    key("ctrl+Num_Lock");
    type("12");
    const auto s = wait_for(row_starts(4, SKY_PROMPT + "2"));
    EXPECT_EQ(wintest::row_text(s, 4).substr(SKY_PROMPT.size(), 2), "2 ");
}

TEST_F(RealProgram, CloseRequestEndsTheProcessWithZeroWithinASecond) {
    start();
    wait_for(row_starts(4, SKY_PROMPT));
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(x->send_close(window));
    const int code = program.wait_exit(1000);
    EXPECT_EQ(code, 0) << "stderr: " << stderr_text();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    EXPECT_EQ(stderr_text(), "");
}

TEST_F(RealProgram, CloseDuringTheStartPauseEndsItToo) {
    start();
    ASSERT_TRUE(x->send_close(window));
    EXPECT_EQ(program.wait_exit(1000), 0) << "stderr: " << stderr_text();
}

TEST_F(RealProgram, ScalesByWholeNumbersWhenResized) {
    start();
    wait_for(row_starts(4, SKY_PROMPT));
    ASSERT_TRUE(wintest::xdotool(xvfb.display(), {"windowsize", "--sync", std::to_string(window), "1300", "820"}));
    // 1300x820 holds the 640x400 screen twice over, centred: 10 pixels on each side.
    const auto end = std::chrono::steady_clock::now() + 10s;
    std::vector<ReadCell> s;
    while (std::chrono::steady_clock::now() < end) {
        wintest::Picture p;
        ASSERT_TRUE(x->capture(window, p));
        if (p.width == 1300 && p.height == 820) {
            s = wintest::read_screen(font(), [&](int px, int py) { return p.at(10 + 2 * px, 10 + 2 * py); });
            const bool doubled = p.at(10 + 2 * 20, 10 + 2 * 20) == p.at(11 + 2 * 20, 11 + 2 * 20);
            if (doubled && wintest::row_text(s, 1).rfind(" Orvane_lite_V1-56", 0) == 0) break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(wintest::trimmed(wintest::row_text(s, 1)), " Orvane_lite_V1-56");
    EXPECT_TRUE(wintest::row_in_colour(s, 1, 14));
    EXPECT_EQ(wintest::row_text(s, 4).rfind(SKY_PROMPT, 0), 0u);
}

TEST_F(RealProgram, AfterAFatalTableErrorAKeyEndsTheProcessWithZero) {
    // Azimuths in steps of 2 degrees: the resolution check refuses the table.
    support::TableOptions options;
    options.azimuth_step = 2;
    ASSERT_TRUE(support::write_far_field_table(dir.file("coarse.txt"), support::constant_gain(0.0), options));
    start();
    answer_first_prompts("20", "290", dir.file("coarse.txt"));
    const auto s = wait_for(row_starts(25, "Press any key to continue"));
    int message = 0;
    for (int r = 1; r <= 24 && message == 0; ++r)
        if (wintest::row_text(s, r).rfind(" The FF Table must be of 1 deg. resolution but is not!", 0) == 0) message = r;
    ASSERT_NE(message, 0) << wintest::screen_dump(s);
    EXPECT_TRUE(wintest::row_in_colour(s, message, 12));
    EXPECT_TRUE(program.running()) << "the end prompt waits for a key";
    key("F1");  // an extended key is a key too
    EXPECT_EQ(program.wait_exit(3000), 0) << "stderr: " << stderr_text();
}

// A whole run: the table's name in the title, a page of results, the results
// file, and the end straight after it, on the calculator's own exit request.
TEST_F(RealProgram, AWholeRunEndsAfterSavingWithZero) {
    const std::string table = dir.file("flat.txt");
    ASSERT_TRUE(support::write_far_field_table(table, support::constant_gain(0.0)));
    start();
    answer_first_prompts("20", "290", table);
    const std::string table_title = "Orvane_lite v1.56         FFTab: " + table;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (x->title_of(window) != table_title && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(x->title_of(window), table_title);
    wait_for(row_starts(1, " Alpha is antenna tilting angle in degrees."), 30s);
    type("1\r");
    const auto page = wait_for(row_starts(25, " Press any key to continue!"), 30s);
    int header = 0;
    for (int r = 1; r <= 25 && header == 0; ++r)
        if (wintest::row_text(page, r).rfind(" Alpha (deg.)", 0) == 0) header = r;
    ASSERT_NE(header, 0) << wintest::screen_dump(page);
    EXPECT_TRUE(wintest::row_in_colour(page, header, 14));
    EXPECT_TRUE(wintest::row_in_colour(page, 25, 9));
    key("Left");  // an extended key is a key too
    wait_for(row_starts(1, " Enter another range of alpha for computation (Y/N)?"));
    type("n\r");
    wait_for(row_starts(1, " Save last alpha choice results (Y/N)?"));
    type("y\r");
    wait_for([](const std::vector<ReadCell>& s) {
        for (int r = 1; r <= 25; ++r)
            if (wintest::row_text(s, r).rfind(" Enter file name for Output", 0) == 0) return true;
        return false;
    });
    // A plain name: the file goes to the program's own folder.
    const std::string name = "results";
    const std::string results_path = program_folder + "/" + name + ".txt";
    type(name + "\r");
    EXPECT_EQ(program.wait_exit(5000), 0) << stderr_text() << wintest::screen_dump(screen());
    const std::string results = support::read_file(results_path);
    std::filesystem::remove(results_path);
    EXPECT_NE(results.find("\r\n"), std::string::npos) << "no results file in the program's folder";
}

TEST_F(RealProgram, WithoutAnAudioDeviceItSaysSoOnceAndRuns) {
    dir.write("none.conf", "[general]\ndrivers = no-such-backend\n");
    start(dir.file("none.conf"));
    wait_for(row_starts(4, SKY_PROMPT));
    type("-1\r");
    wait_for(row_starts(6, " Sky temperature must be >= 0 K"));
    const std::string err = stderr_text();
    EXPECT_NE(err.find("audio"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_TRUE(x->send_close(window));
    EXPECT_EQ(program.wait_exit(1000), 0);
}

// ---- the beep, captured by OpenAL Soft's wave-file output ------------------------

struct Wave {
    int rate = 0, channels = 0, bits = 0;
    std::vector<double> left;  // -1..1
};

bool read_wave(const std::string& bytes, Wave& w) {
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, bytes.data() + at, 2); return v; };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    size_t at = 12;
    size_t data_at = 0, data_size = 0;
    int format = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        size_t size = u32(at + 4);
        if (id == "fmt ") {
            format = u16(at + 8);
            w.channels = u16(at + 10);
            w.rate = static_cast<int>(u32(at + 12));
            w.bits = u16(at + 22);
            if (format == 0xFFFE && size >= 40) format = u16(at + 8 + 24);
        } else if (id == "data") {
            data_at = at + 8;
            // A writer that was not closed leaves the size open: take what is there.
            data_size = (size == 0 || size > bytes.size() - data_at) ? bytes.size() - data_at : size;
            break;
        }
        at += 8 + size + (size & 1);
    }
    if (data_at == 0 || w.channels < 1) return false;
    const size_t frame = static_cast<size_t>(w.channels) * static_cast<size_t>(w.bits / 8);
    for (size_t i = 0; i + frame <= data_size; i += frame) {
        const char* p = bytes.data() + data_at + i;
        if (format == 1 && w.bits == 16) {
            int16_t v;
            std::memcpy(&v, p, 2);
            w.left.push_back(v / 32768.0);
        } else if (format == 3 && w.bits == 32) {
            float v;
            std::memcpy(&v, p, 4);
            w.left.push_back(v);
        } else {
            return false;
        }
    }
    return true;
}

TEST_F(RealProgram, TheBeepIs783_99HzFor0_2Seconds) {
    const std::string wav = dir.file("beep.wav");
    dir.write("wave.conf", "[general]\ndrivers = wave\nfrequency = 48000\nchannels = stereo\n"
                                      "sample-type = int16\n[wave]\nfile = " + wav + "\n");
    start(dir.file("wave.conf"));
    wait_for(row_starts(4, SKY_PROMPT));
    // A rejected temperature beeps before its message.
    type("-1\r");
    wait_for(row_starts(6, " Sky temperature must be >= 0 K"));
    std::this_thread::sleep_for(500ms);
    // Closing the window closes the audio device, which completes the file.
    ASSERT_TRUE(x->send_close(window));
    ASSERT_EQ(program.wait_exit(2000), 0) << stderr_text();

    Wave w;
    ASSERT_TRUE(read_wave(support::read_file(wav), w)) << "no readable wave file";
    ASSERT_EQ(w.rate, 48000);
    // The tone is the stretch between the first and the last sample that is not silent.
    const double floor = 0.01;
    size_t first = 0, last = 0;
    bool found = false;
    for (size_t i = 0; i < w.left.size(); ++i)
        if (std::fabs(w.left[i]) > floor) {
            if (!found) first = i;
            found = true;
            last = i;
        }
    ASSERT_TRUE(found) << "the beep is silent in " << w.left.size() << " samples";
    // The wave starts at 0 going up and ends on a zero crossing: widen by the
    // sample on each side that lies below the floor.
    const double seconds = static_cast<double>(last - first + 2) / w.rate;
    EXPECT_NEAR(seconds, 0.2, 0.005);
    std::vector<double> ups;
    for (size_t i = first + 1; i <= last; ++i)
        if (w.left[i - 1] < 0 && w.left[i] >= 0)
            ups.push_back(static_cast<double>(i - 1) + (-w.left[i - 1]) / (w.left[i] - w.left[i - 1]));
    ASSERT_GE(ups.size(), 100u);
    const double hz = w.rate * static_cast<double>(ups.size() - 1) / (ups.back() - ups.front());
    EXPECT_NEAR(hz, 783.99, 1.0);
    std::printf("measured beep: %.3f Hz, %.4f s\n", hz, seconds);
}

// ---- the end of the road: closing questions, the results-file name, the file ----------

// A beam toward the zenith: 10 log10(5 sin^2(elevation)) dBi, never below -20 dBi,
// -20 dBi at and below the horizon. Lossy (average gain about 0.84), so T_loss is
// not zero, and the rows change with alpha as the beam tilts toward the earth.
double zenith_beam(int /*azimuth*/, int elevation) {
    if (elevation <= 0) return -20.0;
    const double s = std::sin(elevation * 3.141592653589793 / 180.0);
    return std::max(10.0 * std::log10(5.0 * s * s), -20.0);
}

// The run the window must reproduce, done by the calculator over the headless host
// in this process: the same table name and the same answers, without saving. Its
// data, with the name the real program is given, makes the expected file.
// Each line is typed with its Enter; an empty one stands for a page's key.
calc::RunData headless_run(const std::string& program_folder, const std::vector<std::string>& lines,
                           const std::string& results_name) {
    support::HeadlessRun run(program_folder);
    run.start();
    EXPECT_TRUE(run.wait_idle());
    for (const std::string& line : lines) {
        if (line.empty()) {
            run.type(" ");  // a page's key
        } else {
            run.type_line(line);
        }
        EXPECT_TRUE(run.wait_idle(120000)) << run.screen_text();
    }
    EXPECT_TRUE(run.ended()) << run.screen_text();
    calc::RunData d = run.calculator().data();
    d.results_file_name = results_name + ".txt";
    return d;
}

// The same, with 50 K and 290 K and the table's name typed first.
calc::RunData headless_results(const std::string& program_folder, const std::string& table,
                               const std::vector<std::string>& lines_after_table, const std::string& results_name) {
    std::vector<std::string> lines{"50", "290", table};
    lines.insert(lines.end(), lines_after_table.begin(), lines_after_table.end());
    return headless_run(program_folder, lines, results_name);
}

bool row_has(const std::vector<ReadCell>& s, const std::string& text, int* at = nullptr) {
    for (int r = 1; r <= 25; ++r)
        if (wintest::row_text(s, r).rfind(text, 0) == 0) {
            if (at != nullptr) *at = r;
            return true;
        }
    return false;
}

// A PNG of the window's picture: 8-bit RGB, no filter, one zlib stream.
std::string png_of(const wintest::Picture& p) {
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
    };
    auto chunk = [&](std::string& out, const std::string& type, const std::string& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        const std::string body = type + data;
        out += body;
        be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                              static_cast<uInt>(body.size()))));
    };
    std::string raw;
    for (int y = 0; y < p.height; ++y) {
        raw += '\0';
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.at(x, y);
            raw += static_cast<char>((c >> 16) & 0xFF);
            raw += static_cast<char>((c >> 8) & 0xFF);
            raw += static_cast<char>(c & 0xFF);
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK)
        return "";
    packed.resize(packed_size);
    std::string header;
    be32(header, static_cast<uint32_t>(p.width));
    be32(header, static_cast<uint32_t>(p.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

class EndOfRoad : public RealProgram {
protected:
    void through_to_menu(const std::string& table) {
        start();
        answer_first_prompts("50", "290", table);
        wait_for(row_starts(1, " Alpha is antenna tilting angle in degrees."), 60s);
    }

    // A complete result page: its bottom line comes after its last row.
    std::vector<ReadCell> page(const std::string& last_row_start) {
        return wait_for(
            [&](const std::vector<ReadCell>& s) {
                return wintest::row_text(s, 25).rfind(" Press any key to continue!", 0) == 0 &&
                       row_has(s, last_row_start);
            },
            60s);
    }

    void answer_closing(const std::string& question, const std::string& answer) {
        wait_for(row_starts(1, question));
        type(answer + "\r");
    }

    void expect_program_gone(const std::string& table) {
        EXPECT_EQ(program.wait_exit(10000), 0) << stderr_text() << wintest::screen_dump(screen());
        EXPECT_EQ(stderr_text(), "");
        EXPECT_EQ(x->find_window("Orvane_lite v1.56         FFTab: " + table, 300), 0u) << "the window is still there";
    }

    // The file the program wrote, compared with the expected bytes but for the
    // values of the date and the time, whose form is checked.
    std::string expect_results_file(const std::string& path, const calc::RunData& expected) {
        const std::string bytes = support::read_file(path);
        std::filesystem::remove(path);
        const support::Stamp stamp = support::stamp_of(bytes);
        EXPECT_FALSE(stamp.date.empty()) << "date line: " << bytes.substr(0, 200);
        EXPECT_FALSE(stamp.time.empty()) << "time line: " << bytes.substr(0, 200);
        EXPECT_EQ(bytes, support::expected_results_file(expected, stamp.date, stamp.time));
        return bytes;
    }
};

const std::string ANOTHER_RANGE = " Enter another range of alpha for computation (Y/N)?";
const std::string SAVE = " Save last alpha choice results (Y/N)?";
const std::string NAME_PROMPT = " Enter file name for Output? ";

// Choice 1, the page's key, N, Y and a name: the file holds exactly what the
// calculator computed for the same table and temperatures.
TEST_F(EndOfRoad, StepsOfFiveSavedByteForByte) {
    const std::string table = dir.file("beam.txt");
    ASSERT_TRUE(support::write_far_field_table(table, zenith_beam));
    const std::string name = "steps5";

    through_to_menu(table);
    type("1\r");
    const auto shown = page("      90    ");
    int first_row = 0;
    ASSERT_TRUE(row_has(shown, "       0    ", &first_row)) << wintest::screen_dump(shown);
    EXPECT_EQ(first_row, 5);
    EXPECT_EQ(wintest::row_text(shown, 23).substr(0, 12), "      90    ");
    key("space");
    answer_closing(ANOTHER_RANGE, "N");
    answer_closing(SAVE, "Y");
    wait_for([](const std::vector<ReadCell>& s) { return row_has(s, NAME_PROMPT); });
    type(name + "\r");
    expect_program_gone(table);

    const calc::RunData expected = headless_results(dir.file(""), table, {"1", "", "N", "N"}, name);
    const std::string bytes = expect_results_file(program_folder + "/" + name + ".txt", expected);
    const std::vector<std::string> lines = support::crlf_lines(bytes);
    ASSERT_EQ(lines.size(), 40u);
    // The rows differ: the tilted beam sees more of the earth.
    EXPECT_NE(lines[21].substr(9, 7), lines[39].substr(9, 7));
    // Tilted by 90 degrees, the beam's axis lies in the horizon: the sky and the
    // earth get equal halves of it, and T_pattern is the mean of 50 K and 290 K.
    EXPECT_EQ(lines[39].substr(43, 8), lines[39].substr(53, 8)) << lines[39];
    EXPECT_EQ(lines[39].substr(9, 7), " 170.00") << lines[39];
    // The page showed the same T_pattern values as the file.
    for (int i = 0; i < 19; ++i)
        EXPECT_NE(wintest::row_text(shown, 5 + i).find(lines[21 + i].substr(9, 7)), std::string::npos)
            << wintest::row_text(shown, 5 + i) << " | " << lines[21 + i];
}

// ---- the README's first session ----------------------------------------------------

// What the README tells a new user: the answers its first session says to type, and
// the README's fenced blocks, among them the result page and the results file it
// says the program then shows and writes, and the first lines of the sample table.
struct ReadmeSession {
    std::vector<std::string> typed;                // every "type `...`" of the session, in order
    // Every fenced block, its lines without the fence's indentation (a block inside a
    // numbered step is indented with the step's text).
    std::vector<std::vector<std::string>> blocks;

    // The block whose first line is `first`, or whose last line is `last`.
    std::vector<std::string> block_from(const std::string& first) const {
        for (const auto& b : blocks)
            if (b.front() == first) return b;
        return {};
    }
    std::vector<std::string> block_ending(const std::string& last) const {
        for (const auto& b : blocks)
            if (b.back() == last) return b;
        return {};
    }
};

ReadmeSession read_readme_session(const std::string& readme) {
    ReadmeSession out;
    const size_t begin = readme.find("\n## A first session");
    if (begin != std::string::npos) {
        const size_t end = readme.find("\n## ", begin + 1);
        const std::string section = readme.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        const std::regex typed(R"([Tt]ype `([^`]*)`)");
        for (std::sregex_iterator it(section.begin(), section.end(), typed), none; it != none; ++it)
            out.typed.push_back((*it)[1]);
    }
    std::istringstream lines(readme);
    std::string line;
    std::vector<std::string> block;
    bool fenced = false;
    size_t indent = 0;
    while (std::getline(lines, line)) {
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, 3, "```") == 0) {
            if (fenced && !block.empty()) out.blocks.push_back(block);
            fenced = !fenced;
            indent = first;
            block.clear();
        } else if (fenced) {
            size_t lead = 0;
            while (lead < indent && lead < line.size() && line[lead] == ' ') ++lead;
            block.push_back(line.substr(lead));
        }
    }
    return out;
}

// `count` rows of the screen from `row` on, without their trailing blanks.
std::vector<std::string> rows_from(const std::vector<ReadCell>& s, int row, size_t count) {
    std::vector<std::string> rows;
    for (int r = row; r < row + static_cast<int>(count) && r <= host::SCREEN_ROWS; ++r)
        rows.push_back(r >= 1 ? wintest::trimmed(wintest::row_text(s, r)) : std::string());
    return rows;
}

// A new file only: a sample is never written over a file that is already there.
bool write_new_file(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && written;
}

// The README's first session, typed into the real window exactly as the README
// says, on the sample table that the build makes: the page must be the README's,
// row for row, and hold the values the calculator computes for that table; the
// results file must be the README's but for its date and time. With
// ORVANE_SAMPLE_DIR set to an empty folder, the run also leaves there the page
// (page.txt), the picture of the window (sample-run.png) and the file (results.txt)
// for the README; it writes nothing else anywhere but in its own temporary folder.
TEST_F(EndOfRoad, TheReadmesFirstSessionOnTheSampleTable) {
    const ReadmeSession readme = read_readme_session(support::read_file(ORVANE_README));
    ASSERT_EQ(readme.typed.size(), 7u) << "the README's first session types the two temperatures, the table's name, "
                                          "the menu choice, the two answers and the results name";
    const std::vector<std::string>& typed = readme.typed;
    const std::string table = typed[2];
    ASSERT_EQ(table, ORVANE_SAMPLE_TABLE) << "the README's table is the one the build makes";
    Child maker;
    ASSERT_TRUE(maker.start({ORVANE_SAMPLE_TOOL, program_folder + "/" + table}, {}, dir.file("maker.txt")));
    ASSERT_EQ(maker.wait_exit(60000), 0) << support::read_file(dir.file("maker.txt"));

    start();
    answer_first_prompts(typed[0], typed[1], table);
    // The menu, the closing questions and the name prompt, each as the README shows
    // it: waited for, since the blinking cursor comes and goes after the prompt.
    const auto expect_readme_screen = [&](const std::string& first_line, const std::string& step,
                                          std::chrono::milliseconds timeout = 10s) {
        const std::vector<std::string> block = readme.block_from(first_line);
        ASSERT_FALSE(block.empty()) << "the README shows the screen of " << step;
        const auto s = wait_for(
            [&](const std::vector<ReadCell>& cells) { return rows_from(cells, 1, block.size()) == block; }, timeout);
        EXPECT_EQ(rows_from(s, 1, block.size()), block) << step;
    };
    expect_readme_screen(" Alpha is antenna tilting angle in degrees.", "step 4, the menu", 60s);
    type(typed[3] + "\r");
    const auto shown = wait_for(row_starts(25, " Press any key to continue!"), 60s);
    wintest::Picture picture;
    ASSERT_TRUE(x->capture(window, picture));
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(wintest::trimmed(wintest::row_text(shown, r)));
    key("space");
    expect_readme_screen(ANOTHER_RANGE, "step 6");
    answer_closing(ANOTHER_RANGE, typed[4]);
    expect_readme_screen(SAVE, "step 7");
    answer_closing(SAVE, typed[5]);
    // The advice and the name prompt come under the answer.
    const std::vector<std::string> advice = readme.block_from(" Please type name of file name for saving results to");
    ASSERT_FALSE(advice.empty()) << "the README shows the screen of step 8";
    const auto at_name = [&](const std::vector<ReadCell>& s) {
        int name_row = 0;
        row_has(s, NAME_PROMPT, &name_row);
        return rows_from(s, name_row - static_cast<int>(advice.size()) + 1, advice.size());
    };
    const auto asked =
        wait_for([&](const std::vector<ReadCell>& s) { return row_has(s, NAME_PROMPT) && at_name(s) == advice; });
    EXPECT_EQ(at_name(asked), advice) << "step 8";
    type(typed[6] + "\r");
    expect_program_gone(table);
    const std::string bytes = support::read_file(program_folder + "/" + typed[6] + ".txt");

    if (const char* sample_dir = std::getenv("ORVANE_SAMPLE_DIR"); sample_dir != nullptr && *sample_dir != '\0') {
        std::string text;
        for (const std::string& row : rows) text += row + "\n";
        for (const auto& [name, content] : std::map<std::string, std::string>{
                 {"page.txt", text}, {"results.txt", bytes}, {"sample-run.png", png_of(picture)}})
            EXPECT_TRUE(write_new_file(std::string(sample_dir) + "/" + name, content))
                << "cannot make " << sample_dir << "/" << name << " (a file of that name is there already?)";
        std::printf("The sample is in %s\n", sample_dir);
    }

    // The table's first lines, the page and the file the README shows are the
    // table's, the page the program shows and the file it writes (but for its date
    // and time).
    const std::vector<std::string> table_lines = support::crlf_lines(support::read_file(program_folder + "/" + table));
    ASSERT_GT(table_lines.size(), 14u);
    const std::vector<std::string> table_head = readme.block_from(table_lines[0]);
    ASSERT_FALSE(table_head.empty()) << "the README shows the first lines of the sample table";
    EXPECT_EQ(table_head, std::vector<std::string>(table_lines.begin(), table_lines.begin() +
                                                   static_cast<std::ptrdiff_t>(table_head.size())));
    EXPECT_EQ(rows, readme.block_ending(" Press any key to continue!")) << wintest::screen_dump(shown);
    std::vector<std::string> lines = support::crlf_lines(bytes);
    std::vector<std::string> shown_lines = readme.block_from("Program name           : Orvane_lite_V1-56");
    ASSERT_EQ(lines.size(), shown_lines.size()) << bytes;
    shown_lines[2] = lines[2];
    shown_lines[3] = lines[3];
    EXPECT_EQ(lines, shown_lines);

    // Both are what the calculator computes for that table and those answers.
    const calc::RunData expected = headless_run(
        program_folder, {typed[0], typed[1], table, typed[3], "", typed[4], "N"}, typed[6]);
    expect_results_file(program_folder + "/" + typed[6] + ".txt", expected);
    EXPECT_EQ(rows[0].substr(16, 5), support::mask_field("#.###", expected.average.avg_gain)) << rows[0];
    EXPECT_EQ(rows[0].substr(28, 5), support::mask_field("+#.##", expected.average.avg_gain_dbi)) << rows[0];
    EXPECT_EQ(rows[1].substr(12, 6), lines[10].substr(25, 6)) << "Max Gain";
    const calc::AlphaRange range = expected.range;
    int row = 4;  // the first row under the column header
    for (int alpha = range.first; alpha <= range.last; alpha += range.step, ++row) {
        const std::string& on_page = rows[static_cast<size_t>(row)];
        const std::string& in_file = lines[static_cast<size_t>(21 + row - 4)];
        ASSERT_GE(on_page.size(), 68u) << on_page;
        // alpha, T_pattern, T_loss, T_total and G/T: the same fields on the page and in the file.
        EXPECT_EQ(on_page.substr(6, 2), in_file.substr(3, 2));
        EXPECT_EQ(on_page.substr(18, 7), in_file.substr(9, 7));
        EXPECT_EQ(on_page.substr(32, 6), in_file.substr(18, 6));
        EXPECT_EQ(on_page.substr(46, 7), in_file.substr(25, 7));
        EXPECT_EQ(on_page.substr(61, 7), in_file.substr(34, 7));
    }
}

// A refused name and a second pass through the menu before the save: the file
// lists only the single alpha of the last pass.
TEST_F(EndOfRoad, RefusedNameAndSecondPassSaveOnlyTheLastChoice) {
    const std::string table = dir.file("beam.txt");
    ASSERT_TRUE(support::write_far_field_table(table, zenith_beam));
    const std::string name = "thirty";

    through_to_menu(table);
    type("1\r");
    page("      90    ");
    key("space");
    answer_closing(ANOTHER_RANGE, "Y");
    wait_for(row_starts(1, " Alpha is antenna tilting angle in degrees."));
    type("4\r");
    wait_for([](const std::vector<ReadCell>& s) { return row_has(s, " Your choice for alpha? "); });
    type("30\r");
    const auto single = page("      30    ");
    int row30 = 0;
    ASSERT_TRUE(row_has(single, "      30    ", &row30));
    EXPECT_TRUE(wintest::row_in_colour(single, row30, 12)) << "the alpha 30 row stands out";
    key("space");
    answer_closing(ANOTHER_RANGE, "N");
    answer_closing(SAVE, "Y");
    wait_for([](const std::vector<ReadCell>& s) { return row_has(s, NAME_PROMPT); });
    type("bad.name\r");
    const std::string refused = " No special characters like  .  :  /  allowed in file name!";
    int message = 0;
    const auto s = wait_for([&](const std::vector<ReadCell>& cells) {
        return row_has(cells, refused, &message) && row_has(cells, " Press any key to continue!");
    });
    ASSERT_NE(message, 0);
    EXPECT_EQ(wintest::trimmed(wintest::row_text(s, message)), refused);
    EXPECT_TRUE(wintest::row_in_colour(s, message, 12)) << wintest::screen_dump(s);
    EXPECT_FALSE(std::filesystem::exists(program_folder + "/bad.name.txt"));
    key("space");
    // The dialogue again, from the top of a cleared screen.
    wait_for(row_starts(1, " Please type name of file name for saving results to"));
    wait_for(row_starts(6, NAME_PROMPT));
    type(name + "\r");
    expect_program_gone(table);

    const calc::RunData expected =
        headless_results(dir.file(""), table, {"1", "", "Y", "4", "30", "", "N", "N"}, name);
    const std::string bytes = expect_results_file(program_folder + "/" + name + ".txt", expected);
    const std::vector<std::string> lines = support::crlf_lines(bytes);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[21].substr(0, 5), "   30");
    EXPECT_EQ(lines[21].substr(107, 2), "30");
}

// ---- the results file elsewhere, in a pipe, and memory that runs out ---------------------

// The typed form of an absolute path: every "/" a "\\", as a user of the program types it.
std::string typed_path(std::string path) {
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
}

int row_of(const std::vector<ReadCell>& s, const std::string& text) {
    int at = 0;
    return row_has(s, text, &at) ? at : 0;
}

// A pipe in a folder of the test's, with a 4 KiB buffer: smaller than the results of
// menu choice 2, so the program's writes must wait for its reader.
struct SmallPipe {
    std::string path;
    int reader = -1;
    bool make(const std::string& at) {
        path = at;
        if (::mkfifo(path.c_str(), 0600) != 0) return false;
        reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // the program must not inherit it
        return reader >= 0 && ::fcntl(reader, F_SETPIPE_SZ, 4096) >= 0;
    }
    int queued() const {
        int n = 0;
        ::ioctl(reader, FIONREAD, &n);
        return n;
    }
    ~SmallPipe() {
        if (reader >= 0) ::close(reader);
    }
};

class Elsewhere : public EndOfRoad {
protected:
    // Under /tmp, whatever TMPDIR says: its path has no character the dialogue refuses.
    support::TempFolder other{"orvane_elsewhere", support::TempFolder::Access::Everyone};

    SmallPipe pipe;

    // A flat table, menu choice 2 (91 rows, more than the pipe holds), and the
    // name prompt, where the pipe waits in the folder of the test.
    void to_the_name_prompt_with_a_pipe() {
        ASSERT_TRUE(pipe.make(other.file("pipe.txt")));
        const std::string table = dir.file("flat.txt");
        ASSERT_TRUE(support::write_far_field_table(table, support::constant_gain(0.0)));
        through_to_menu(table);
        steps_of_one_to_the_name_prompt();
    }

    // Menu choice 2: five pages, a key after each, then N and Y: the name prompt.
    void steps_of_one_to_the_name_prompt() {
        type("2\r");
        for (const char* last : {"      18    ", "      37    ", "      56    ", "      75    ", "      90    "}) {
            page(last);
            key("space");
        }
        answer_closing(ANOTHER_RANGE, "N");
        answer_closing(SAVE, "Y");
        wait_for([](const std::vector<ReadCell>& s) { return row_has(s, NAME_PROMPT); });
    }
};

// A name that begins with "\\" is a path from the root: the file lands in a folder of
// the user's choice outside the program's folder; a missing folder there is refused
// with the path-not-found message and the dialogue comes back.
TEST_F(Elsewhere, ABackslashNameSavesOutsideTheProgramsFolder) {
    const std::string table = dir.file("beam.txt");
    ASSERT_TRUE(support::write_far_field_table(table, zenith_beam));
    ASSERT_EQ(other.path().find_first_of(".:"), std::string::npos) << other.path();
    through_to_menu(table);
    type("1\r");
    page("      90    ");
    key("space");
    answer_closing(ANOTHER_RANGE, "N");
    answer_closing(SAVE, "Y");
    wait_for([](const std::vector<ReadCell>& s) { return row_has(s, NAME_PROMPT); });

    type(typed_path(other.file("missing/r1")) + "\r");
    const std::string exceeds = " Filename exceeds 222 characters!";
    const auto refused = wait_for([&](const std::vector<ReadCell>& s) {
        return row_has(s, exceeds) && row_has(s, " Press any key to continue!");
    });
    ASSERT_NE(row_of(refused, exceeds), 0);
    EXPECT_TRUE(wintest::row_in_colour(refused, row_of(refused, exceeds), 12)) << wintest::screen_dump(refused);
    key("space");
    wait_for(row_starts(1, " Please type name of file name for saving results to"));
    wait_for(row_starts(6, NAME_PROMPT));

    const std::string name = typed_path(other.file("r1"));
    type(name + "\r");
    expect_program_gone(table);
    EXPECT_FALSE(support::file_exists(program_folder + "/r1.txt"));
    EXPECT_FALSE(support::file_exists(other.file("missing")));
    const calc::RunData expected = headless_results(dir.file(""), table, {"1", "", "N", "N"}, name);
    expect_results_file(other.file("r1.txt"), expected);
}

// The results file is a pipe whose reader never reads: the program's write waits.
// A close ends the process all the same, at once and with exit code 0.
TEST_F(Elsewhere, CloseWhileTheResultsGoIntoAPipeNobodyReads) {
    to_the_name_prompt_with_a_pipe();
    type(typed_path(other.file("pipe")) + "\r");
    // Full: the next piece of the file does not fit into what is left.
    for (int i = 0; i < 1000 && pipe.queued() < 3500; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(pipe.queued(), 3500) << "the pipe never filled";
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(program.running()) << "the write should wait for the reader";
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(x->send_close(window));
    EXPECT_EQ(program.wait_exit(7000), 0) << stderr_text();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 6s) << "the shutdown's limit of 5 s, plus one";
    EXPECT_EQ(stderr_text(), "") << "the calculator parked: nothing to report";
}

// The reader takes 100 bytes and goes away: the next write fails like one to a full
// disk (error 75 through the error report), and a key then ends the run with 0.
TEST_F(Elsewhere, APipeWhoseReaderGoesAwayGivesTheErrorReport) {
    to_the_name_prompt_with_a_pipe();
    std::string taken;
    std::thread take_and_go([&] {
        for (int i = 0; i < 3000 && taken.size() < 100; ++i) {
            char buffer[100];
            const ssize_t got = ::read(pipe.reader, buffer, 100 - taken.size());
            if (got > 0) taken.append(buffer, static_cast<size_t>(got));
            else std::this_thread::sleep_for(10ms);
        }
        ::close(pipe.reader);
        pipe.reader = -1;
    });
    type(typed_path(other.file("pipe")) + "\r");
    take_and_go.join();
    EXPECT_EQ(taken.substr(0, 44), "Program name           : Orvane_lite_V1-56\r\n");
    const auto report = wait_for([](const std::vector<ReadCell>& s) {
        return row_has(s, "Error 75 at line ") && row_has(s, " Press any key to close the windows!");
    });
    const int row = row_of(report, "Error 75 at line ");
    ASSERT_NE(row, 0) << "no report; stderr: " << stderr_text();
    EXPECT_TRUE(wintest::row_in_colour(report, row, 12)) << wintest::screen_dump(report);
    ASSERT_TRUE(program.running()) << "the report waits for a key; stderr: " << stderr_text();
    key("space");
    EXPECT_EQ(program.wait_exit(5000), 0) << stderr_text();
}

// A far-field table whose 15th line is gigabytes of zeros without a line end: the
// second pass is still reading it when the window is closed. The address space is
// capped, so a program that did not give the read up would run out of memory
// rather than out of the machine's.
TEST_F(Elsewhere, CloseDuringTheLoadOfAMultiGigabyteTable) {
    const std::string whole = dir.file("whole.txt");
    ASSERT_TRUE(support::write_far_field_table(whole, support::constant_gain(0.0)));
    const std::string table = dir.file("huge.txt");
    {
        // The first 14 lines pass the resolution check; the 15th never ends.
        const std::string text = support::read_file(whole);
        size_t at = 0;
        for (int line = 0; line < 14; ++line) at = text.find('\n', at) + 1;
        ASSERT_TRUE(dir.write("huge.txt", text.substr(0, at)));
        ASSERT_EQ(::truncate(table.c_str(), off_t{8} << 30), 0);
    }
    ASSERT_TRUE(program.start({"/usr/bin/prlimit", "--as=4294967296", program_file}, environment(), dir.file("stderr.txt")));
    window = x->find_window(START_TITLE, 10000);
    ASSERT_NE(window, 0u) << stderr_text();
    answer_first_prompts("50", "290", table);
    // Reading: the program's descriptor of the table has moved past the 14 lines.
    const std::string fds = "/proc/" + std::to_string(program.pid()) + "/fd";
    long long position = 0;
    for (int i = 0; i < 3000 && position < (64LL << 20); ++i) {
        std::this_thread::sleep_for(5ms);
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
            if (std::filesystem::read_symlink(fd.path(), ec) != table) continue;
            const std::string info = support::read_file("/proc/" + std::to_string(program.pid()) + "/fdinfo/" +
                                                        fd.path().filename().string());
            if (info.find("pos:") != std::string::npos) position = std::stoll(info.substr(info.find("pos:") + 4));
        }
    }
    ASSERT_GE(position, 64LL << 20) << "the table is not being read; stderr: " << stderr_text();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(x->send_close(window));
    EXPECT_EQ(program.wait_exit(7000), 0) << stderr_text();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 6s);
    EXPECT_EQ(stderr_text(), "");
}

// Memory that cannot be had: a table of gigabytes of zeros without a line end under
// a capped address space. The host's critical box says so, and its OK ends the
// process with an ordinary exit code, not a signal.
TEST_F(Elsewhere, OutOfMemoryShowsTheCriticalBoxAndOkEndsTheProcess) {
    const std::string table = dir.file("zeros.txt");
    ASSERT_TRUE(dir.write("zeros.txt", ""));
    ASSERT_EQ(::truncate(table.c_str(), off_t{8} << 30), 0);
    ASSERT_TRUE(program.start({"/usr/bin/prlimit", "--as=4294967296", program_file}, environment(), dir.file("stderr.txt")));
    window = x->find_window(START_TITLE, 10000);
    ASSERT_NE(window, 0u) << stderr_text();
    answer_first_prompts("50", "290", table);
    const auto box = wait_for(
        [](const std::vector<ReadCell>& s) {
            const std::string all = wintest::screen_dump(s);
            return all.find("Critical Error #1") != std::string::npos && all.find("Out of memory") != std::string::npos;
        },
        60s);
    ASSERT_TRUE(program.running()) << "the box waits for its OK; stderr: " << stderr_text();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(program.running());
    key("Return");
    const int code = program.wait_exit(5000);
    EXPECT_EQ(code, 0) << "128 + n would be signal n; stderr: " << stderr_text();
    EXPECT_EQ(stderr_text().find("terminate"), std::string::npos) << stderr_text();
}

// ---- without what it needs ----------------------------------------------------------

TEST(RealProgramWithout, ADisplaySaysSoAndEndsWithOne) {
    TempFolder dir{"orvane_e2e"};
    for (const std::string display : {"", ":4077"}) {
        Child c;
        ASSERT_TRUE(c.start({PROGRAM}, {{"DISPLAY", display}}, dir.file("err.txt")));
        EXPECT_EQ(c.wait_exit(5000), 1) << display;
        const std::string err = support::read_file(dir.file("err.txt"));
        EXPECT_NE(err.find("display"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(RealProgramWithout, AFontSaysWhichAndEndsWithOne) {
    // A private mount namespace hides a font from the program alone: the whole
    // folder of console fonts, or only the code page 850 font, emptied.
    TempFolder dir{"orvane_e2e"};
    const std::string fonts = std::filesystem::path(host::window::DEFAULT_FONT_PATH).parent_path();
    Child probe;
    ASSERT_TRUE(probe.start({"/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs none \"$1\"", "sh", fonts}, {},
                            ""));
    if (probe.wait_exit(5000) != 0) GTEST_SKIP() << "no private mounts here (needs root)";
    struct Case {
        std::vector<std::string> mount;
        std::string named;
    };
    const Case cases[] = {
        {{"-t", "tmpfs", "none", fonts}, host::window::DEFAULT_FONT_PATH},
        {{"--bind", "/dev/null", host::window::CP850_FONT_PATH}, host::window::CP850_FONT_PATH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        std::vector<std::string> command{"/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount \"$@\" && exec \"$0\"",
                                         PROGRAM};
        command.insert(command.end(), c.mount.begin(), c.mount.end());
        Child program;
        ASSERT_TRUE(program.start(command, {{"DISPLAY", ":4077"}}, dir.file("err.txt")));
        EXPECT_EQ(program.wait_exit(5000), 1);
        const std::string err = support::read_file(dir.file("err.txt"));
        EXPECT_NE(err.find("font"), std::string::npos) << err;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

}  // namespace

// ---- what a wait costs ---------------------------------------------------------------

namespace idle {

// Clock ticks of CPU time (user + system) of a process, or of one of its threads.
long long cpu_ticks(const std::string& stat_path) {
    const std::string stat = support::read_file(stat_path);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int n = 3; n <= 15 && (fields >> field); ++n) {
        if (n == 14) utime = std::stoll(field);
        if (n == 15) stime = std::stoll(field);
    }
    return utime + stime;
}

}  // namespace idle

TEST_F(EndOfRoad, WaitingAtAResultPageCostsAlmostNoProcessorTime) {
    const std::string table = dir.file("flat.txt");
    ASSERT_TRUE(support::write_far_field_table(table, support::constant_gain(0.0)));
    through_to_menu(table);
    type("1\r");
    page("      90    ");
    std::this_thread::sleep_for(1s);  // let the last frame settle
    const std::string stat = "/proc/" + std::to_string(program.pid()) + "/stat";
    std::map<std::string, long long> threads_before;
    for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(program.pid()) + "/task"))
        threads_before[t.path().filename()] = idle::cpu_ticks(t.path() / "stat");
    const long long before = idle::cpu_ticks(stat);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(10s);
    const long long after = idle::cpu_ticks(stat);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double share = static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
    std::printf("CPU while waiting at a result page: %.2f %% of one core over %.1f s\n", 100.0 * share, seconds);
    for (const auto& [tid, ticks] : threads_before) {
        const std::string path = "/proc/" + std::to_string(program.pid()) + "/task/" + tid;
        const std::string comm = support::read_file(path + "/comm");
        std::printf("  thread %s %s: %lld ticks\n", tid.c_str(), comm.substr(0, comm.size() - 1).c_str(),
                    idle::cpu_ticks(path + "/stat") - ticks);
    }
    EXPECT_TRUE(program.running());
    // A key wait that polled every millisecond cost 5 % and more here; the whole
    // program now sits well under 1 %. The bound leaves room for a loaded machine.
    EXPECT_LT(share, 0.03);
}
