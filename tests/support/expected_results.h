#pragma once
// The results file a run must leave behind, built independently of the
// calculator's writer: its own picture-mask formatter and the file's layout.
// Shared by the headless dialogue tests and the end-to-end runs of the program.
#include <string>
#include <vector>

#include "calculator/calculator.h"
#include "tests/support/temp_folder.h"

namespace support {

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

}  // namespace support
