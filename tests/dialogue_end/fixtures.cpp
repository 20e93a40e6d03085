/*
 * Builds the shared steps of the dialogue-end tests on top of the headless host: made-up run
 * results, a save step started on its own, typed answers that wait until the calculator is idle
 * again, screen lookups, far-field tables and a helper that runs a check in a forked process.
 * fill_results has to run before start_save_step, because the save step writes whatever the
 * calculator's data holds. start_at_file_name chains the two and answers the first question. Every
 * wait is bounded by LONG_WAIT_MS, so a hung step fails the test instead of blocking it.
 */
#include "tests/dialogue_end/fixtures.h"

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "host/host.h"
#include "tests/support/table_writer.h"

namespace dlgtest {

namespace fs = std::filesystem;

// How long one step may take before the run counts as hung.
constexpr int64_t LONG_WAIT_MS = 120000;

// A folder that cannot be opened leaves the error in ec and gives an empty list instead of
// throwing. Sub-folders are listed too, relative to folder, so a sub-folder holding res.txt gives
// both sub and sub/res.txt.
std::vector<std::string> files_under(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    // Sorting removes the file system's own order, so tests can compare the result with a literal
    // vector.
    std::sort(names.begin(), names.end());
    return names;
}

// ---- runs ----------------------------------------------------------------------------

void fill_results(calc::RunData& d, int16_t first, int16_t last, int16_t step) {
    store_fixed_texts(d);
    d.t_sky = 12.5f;
    d.t_earth = 290.0f;
    d.table_file_name = "dipole ff";
    d.max_gain = 7.85f;
    d.max_gain_phi = 270;
    d.max_gain_theta = 5;
    d.average.sky_zones = 6.2831855f;
    d.average.earth_zones = 5.9f;
    d.average.avg_gain = 0.9695;
    d.average.avg_gain_dbi = -0.1347;
    d.average.t_loss = 9.124;
    // Each of the 91 alphas 0..90 gets a linear value. At a = 0, t_total is 21.6 and g_over_t =
    // 7.85 - 10·log10(21.6) ≈ -5.49; at a = 90, sky has fallen to 3.51 and t_total has risen to
    // 291.6.
    for (int a = 0; a <= 90; ++a) {
        d.sky[a] = 6.3 - a * 0.031;
        d.earth[a] = 5.883 + a * 0.031;
        d.t_pattern[a] = 12.5 + a * 3.1;
        d.t_total[a] = 21.6 + a * 3.0;
        d.g_over_t[a] = 7.85 - 10.0 * std::log10(d.t_total[a]);
    }
    // The arrays above are filled for every alpha, whatever range is chosen here.
    d.range = calc::AlphaRange{first, last, step};
}

void start_save_step(support::HeadlessRun& run) {
    // The body runs inside run.start. ask_save_results runs on the first pass only. A TrapEntry
    // whose reentry point is the results-file dialogue starts the loop again at
    // output_file_dialog; any other reentry point ends the body.
    run.start([&run] {
        calc::Calculator& c = run.calculator();
        run.host().arm_trap();
        bool first = true;
        for (;;) {
            try {
                if (first) c.ask_save_results();
                c.output_file_dialog();
                c.write_results_file();
                c.end_immediately();
            } catch (const host::TrapEntry&) {
                first = false;
                if (c.error_trap() != calc::ReentryPoint::OutputFileDialog) return;
            }
        }
    });
    // Returns once the calculator waits for the Y/N answer, so callers can read the screen
    // straight away.
    run.wait_idle();
}

void start_at_file_name(support::HeadlessRun& run) {
    fill_results(run.calculator().data(), 0, 90, 5);
    start_save_step(run);
    answer(run, "Y");
}

void answer(support::HeadlessRun& run, const std::string& text) { support::type_and_wait(run, text, LONG_WAIT_MS); }

void key(support::HeadlessRun& run) {
    // A single blank stands in for the "any key" that the hint asks for.
    run.type(" ");
    run.wait_idle(LONG_WAIT_MS);
}

void start_to_menu(support::HeadlessRun& run, const std::string& t_sky, const std::string& t_earth,
                   const std::string& table) {
    support::run_to_menu(run, t_sky, t_earth, table, LONG_WAIT_MS);
}

int find_row(const support::HeadlessRun& run, const std::string& text) {
    // Rows are counted from 1 to 25, which leaves 0 free as the not-found value.
    for (int r = 1; r <= 25; ++r) {
        if (run.row_trimmed(r) == text) return r;
    }
    return 0;
}

// The leading newline puts the first screen row at the start of its own line in a failure message.
std::string screen(const support::HeadlessRun& run) { return "\n" + run.screen_text(); }

std::string write_table(const TempFolder& folder, const std::string& name, const Gain& gain) {
    const std::string path = folder.file(name);
    // Throws instead of returning a path, so a test cannot go on with a missing table.
    if (!support::write_far_field_table(path, gain)) throw std::runtime_error("cannot write " + path);
    return path;
}

double beam_gain(int azimuth, int elevation) {
    // Falls by 0.05 dB per degree, so the peak stays single after the table's two decimals.
    const int off_azimuth = std::min(azimuth, 360 - azimuth);
    // Example: azimuth 350 at elevation 20 is 10 degrees off and gives 2.5; azimuth 180 at
    // elevation -90 gives 3 - 0.05·290 = -11.5.
    return 3.0 - 0.05 * (off_azimuth + std::abs(elevation - 20));
}

int run_in_child(const std::function<bool()>& body, bool unprivileged) {
    // Flushing first stops buffered output from being written by both processes after the fork.
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // Groups are dropped before the user, because after setuid the process may no longer
        // change its groups. Any failure exits with 3.
        if (unprivileged && ::geteuid() == 0) {
            const gid_t nogroup = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(65534) != 0) ::_exit(3);
        }
        // A killed test takes its child along, instead of leaving it to run on. Set
        // after the change of user, which would clear it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before the prctl call, the death signal would never arrive; a changed
        // parent id catches that case and exits with 4.
        if (::getppid() != parent) ::_exit(4);
        const bool ok = body();
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    // A child ended by a signal, such as the death signal, reports 128. Status 3 means the user
    // change failed, and it is folded into -1 together with the fork and wait failures.
    if (!WIFEXITED(status)) return 128;
    return WEXITSTATUS(status) == 3 ? -1 : WEXITSTATUS(status);
}

}  // namespace dlgtest
