#pragma once
// What the dialogue-end tests share: a temporary program folder and ways to start
// the run; the results-file builder comes from the shared test support.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calculator/calculator.h"
#include "tests/support/dialogue_steps.h"
#include "tests/support/expected_results.h"
#include "tests/support/headless.h"
#include "tests/support/temp_folder.h"

namespace dlgtest {

// A program folder open to every user (the unprivileged runs write there too).
class TempFolder : public support::TempFolder {
public:
    TempFolder() : support::TempFolder("dialogue_end", Access::Everyone) {}
};

using support::file_exists;
// Every file under `folder`, relative names, sorted.
std::vector<std::string> files_under(const std::string& folder);

// The results-file builder and its helpers live with the shared test support.
using support::crlf_lines;
using support::expected_results_file;
using support::mask_field;
using support::read_file;
using support::Stamp;
using support::stamp_of;

using support::store_fixed_texts;

// Results of a made-up run: every value chosen by the caller's pattern.
void fill_results(calc::RunData& d, int16_t first, int16_t last, int16_t step);

// Runs the save step alone: ask_save_results, with the trap's resumes at the
// results-file dialogue, as the run does after its last page.
void start_save_step(support::HeadlessRun& run);

// Results of fill_results(d, 0, 90, 5) and the save step answered "Y": the run
// waits for the results file's name.
void start_at_file_name(support::HeadlessRun& run);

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
