#pragma once
// What the dialogue-end tests share: a temporary program folder, an independent
// picture-mask formatter and results-file builder, and ways to start the run.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calculator/calculator.h"
#include "tests/support/headless.h"

namespace dlgtest {

// A program folder under /tmp, open to every user (the unprivileged runs write there too).
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// Every file under `folder`, relative names, sorted.
std::vector<std::string> files_under(const std::string& folder);

// The field a picture mask makes of a value, built from the mask's rules: sign
// first, blanks for free integer positions, a 0 before the point when a position
// is free, rounding half away from zero on the exact decimal value, "%" and the
// whole number when the value does not fit.
std::string mask_field(const std::string& mask, double value);

// The results file the writer must produce for `d`, with the given date and time texts.
std::string expected_results_file(const calc::RunData& d, const std::string& date, const std::string& time);

// The file's lines, split at CR LF; `complete` tells whether it ended with CR LF.
std::vector<std::string> crlf_lines(const std::string& bytes, bool* complete = nullptr);

// Checks the date (mm-dd-yyyy) and time (hh:mm:ss) values of lines 3 and 4 and
// returns them; empty texts when a line is missing or has the wrong form.
struct Stamp {
    std::string date;
    std::string time;
};
Stamp stamp_of(const std::string& bytes);

// The fixed texts a run stores at its start, for procedures started on their own.
void store_fixed_texts(calc::RunData& d);

// Results of a made-up run: every value chosen by the caller's pattern.
void fill_results(calc::RunData& d, int16_t first, int16_t last, int16_t step);

// Runs the save step alone: ask_save_results, with the trap's resumes at the
// results-file dialogue, as the run does after its last page.
void start_save_step(support::HeadlessRun& run);

// Types a line and waits until the calculator waits again (or the run ended).
void answer(support::HeadlessRun& run, const std::string& text);
void key(support::HeadlessRun& run);

// Full run up to the alpha menu: temperatures and table name.
void start_to_menu(support::HeadlessRun& run, const std::string& t_sky, const std::string& t_earth,
                   const std::string& table);

// Rows of the screen, for failure messages.
std::string screen(const support::HeadlessRun& run);

// A far-field table of `gain`, with its usual name "ant.txt" in `folder`.
using Gain = std::function<double(int azimuth, int elevation)>;
std::string write_table(const TempFolder& folder, const std::string& name, const Gain& gain);
// A beam toward azimuth 0 / elevation 20 (+3 dBi), weak behind, so T_pattern moves with alpha.
double beam_gain(int azimuth, int elevation);

// Runs `body` in a child process, as an unprivileged user when asked and the tests
// run as root; returns the child's exit status (0: body returned true), -1 when the
// child could not be made.
int run_in_child(const std::function<bool()>& body, bool unprivileged);

// The first row whose trimmed text is `text`, 0 when none.
int find_row(const support::HeadlessRun& run, const std::string& text);

}  // namespace dlgtest
