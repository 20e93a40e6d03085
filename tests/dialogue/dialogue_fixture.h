#pragma once
// Shared pieces of the dialogue tests: a temporary program folder, table files in it,
// and the run data a procedure needs when it does not start at the top of the run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "calculator/calculator.h"
#include "tests/support/dialogue_steps.h"
#include "tests/support/headless.h"
#include "tests/support/table_writer.h"
#include "tests/support/temp_folder.h"

namespace dialogue_test {

// A fresh folder under the system's temporary folder, removed with its files.
using support::TempFolder;

// Line n (1-based) of a table text replaced by `replacement` (CR LF line ends).
std::string replace_line(const std::string& text, int64_t n, const std::string& replacement);

// The file line of the data line of an azimuth and an elevation.
int64_t data_line_number(int azimuth, int elevation);

// What a trap entry leaves behind, read on the calculator thread.
struct TrapRecord {
    std::atomic<bool> entered{false};
    std::atomic<int32_t> code{0};
    std::atomic<double> label{0};
    std::atomic<int32_t> location{0};
};

// Runs `procedure` on the calculator thread with the trap armed; a trap entry is
// recorded instead of being handled.
void start_trapped(support::HeadlessRun& run, TrapRecord& record, std::function<void()> procedure);

// A result row as the page prints it: alpha "##", T_pattern "####.##", T_loss "###.##",
// T_total "####.##", G/T "+##.###", with the blank runs between them.
std::string result_row_text(const std::string& alpha, const std::string& t_pattern, const std::string& t_loss,
                            const std::string& t_total, const std::string& g_over_t);

inline constexpr const char* PRESS_ANY_KEY = " Press any key to continue!";

// The end of the run is marked by the host's housekeeping side, a moment after the
// calculator thread has parked: waits for it (real milliseconds).
bool wait_ended(const support::HeadlessRun& run, int timeout_ms = 5000);

// Every non-blank cell of row r has foreground `colour`.
::testing::AssertionResult row_in_colour(const support::HeadlessRun& run, int r, int colour);

}  // namespace dialogue_test
