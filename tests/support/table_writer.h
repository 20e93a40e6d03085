#pragma once
// Writes far-field tables in the layout the calculator reads: 9 header lines, then
// 181 blocks (elevation -90 up to +90) of 3 header lines and 361 data lines
// (azimuth 0..360): 65,893 lines. A data line holds the azimuth right-aligned in
// columns 1-3 and the total gain in dBi in the 10 columns from column 26
// ("%10.2f" by default), with other columns of the export around them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace support {

inline constexpr int64_t TABLE_LINES = 65893;

// Gain in dBi of a direction: azimuth 0..360, elevation -90..90 (whole degrees).
using GainFunction = std::function<double(int azimuth, int elevation)>;

struct TableOptions {
    std::string line_end = "\r\n";      // after every line, the last one included
    bool decimal_comma = false;         // "12,34" instead of "12.34" in the gain field
    int gain_decimals = 2;              // decimals written in the gain field
    int64_t line_count = TABLE_LINES;   // fewer lines cut the table; more add filler lines
    std::optional<std::string> last_line;  // replaces line 65,893 (when the table has it)
    int azimuth_step = 1;               // the azimuths written in columns 1-3 go up by this step
};

// One data line: azimuth, gain, and the export's other columns.
std::string data_line(int azimuth, double gain_dbi, const TableOptions& options = {});

std::string far_field_table_text(const GainFunction& gain, const TableOptions& options = {});
// Writes the table to `path`; returns false when the file cannot be written.
bool write_far_field_table(const std::string& path, const GainFunction& gain,
                           const TableOptions& options = {});

// Common patterns.
GainFunction constant_gain(double dbi);

}  // namespace support
