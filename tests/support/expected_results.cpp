#include "tests/support/expected_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>

namespace support {

// ---- the picture masks ------------------------------------------------------------

std::string mask_field(const std::string& mask, double value) {
    // With a leading '+' the sign is always printed in front of the field; without it only a minus
    // is shown, and it uses up one integer position.
    const bool plus = !mask.empty() && mask[0] == '+';
    const size_t point = mask.find('.');
    const std::string integer_part = mask.substr(0, point);
    // Integer positions are the '#' before the point, decimals the '#' after it: "+##.###" gives 2
    // and 3.
    const int positions = static_cast<int>(std::count(integer_part.begin(), integer_part.end(), '#'));
    const int decimals =
        point == std::string::npos ? 0 : static_cast<int>(std::count(mask.begin() + point, mask.end(), '#'));
    // signbit makes -0.0 count as negative, so it gets a minus sign too.
    const bool negative = std::signbit(value);

    // The exact decimal value: glibc prints every digit of a double.
    char buffer[1600];
    // 1100 fractional digits give the double's exact expansion, so the rounding below is never
    // done on digits printf had already rounded.
    std::snprintf(buffer, sizeof buffer, "%.1100f", std::fabs(value));
    const std::string exact(buffer);
    const size_t dot = exact.find('.');
    // The integer digits and exactly `decimals` fraction digits, with no point; the character
    // after them decides the rounding.
    std::string digits = exact.substr(0, dot) + exact.substr(dot + 1, decimals);
    // Example: 0.125 with mask "#.##" gives digits "012"; the next character is '5', so they
    // become "013", which is printed as "0.13".
    if (exact[dot + 1 + decimals] >= '5') {  // half away from zero
        // Carry: trailing 9s turn to 0 and the first other digit goes up; when all are 9s a 1 is
        // put in front, so 99.5 in "##" becomes "100".
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i];
        }
    }
    std::string integer = digits.substr(0, digits.size() - decimals);
    const std::string fraction = digits.substr(digits.size() - decimals);
    // Leading zeros are dropped, so a value below 1 leaves an empty integer part (k = 0).
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    const int k = static_cast<int>(integer.size());
    const int free_positions = positions - (negative && !plus ? 1 : 0);

    std::string field;
    const char sign = negative ? '-' : '+';
    // Too wide: "%", the sign, and the whole integer, with no padding; 123.4 in "##.#" gives
    // "%123.4", and the "100" above gives "%100".
    if (k > free_positions) {
        field = "%";
        if (plus) field += sign;
        if (negative && !plus) field += '-';
        field += integer;
    } else {
        // A 0 goes before the point only when the integer part is empty and a position is still
        // free for it.
        const bool leading_zero = k == 0 && free_positions > 0;
        if (plus) field += sign;
        // Blanks fill the unused positions so the field keeps its width; a '+' mask's sign stays
        // before the blanks, while a plain minus comes right before the digits, so -1.5 in "###.#"
        // gives " -1.5".
        field += std::string(static_cast<size_t>(free_positions - k - (leading_zero ? 1 : 0)), ' ');
        if (negative && !plus) field += '-';
        if (leading_zero) field += '0';
        field += integer;
    }
    // A mask without a point gives neither a point nor a fraction.
    if (point != std::string::npos) field += "." + fraction;
    return field;
}

// ---- the results file, built from its layout ----------------------------------------

std::string expected_results_file(const calc::RunData& d, const std::string& date, const std::string& time) {
    const std::string Q = "\"";
    std::vector<std::string> lines;
    lines.push_back("Program name           : Orvane_lite_V1-56");
    lines.push_back("This output file name  : " + d.results_file_name);
    lines.push_back("Date (mm-dd-yyyy)      : " + date);
    lines.push_back("Time (hh-mm-ss)        : " + time);
    lines.push_back("");
    lines.push_back("Sky   Temperature      : " + mask_field("####.##", d.t_sky) + " K");
    lines.push_back("Earth Temperature      : " + mask_field("####.##", d.t_earth) + " K");
    lines.push_back("");
    lines.push_back("FF Table file name     : " + d.table_file_name);
    lines.push_back("");
    lines.push_back("Max     Gain           : " + mask_field("+##.##", d.max_gain) + " dBi at phi = " +
                    mask_field("###", d.max_gain_phi) + " degree(s)   and theta = " +
                    mask_field("###", d.max_gain_theta) + " degree(s)");
    lines.push_back(std::string(34, ' ') + "with phi = EZNEC " + Q + "azimuth" + Q + " and theta =  90 - EZNEC " + Q +
                    "elevation" + Q + " (deg.)");
    lines.push_back("");
    // The comparison is made on the float value, so any average that narrows to more than 0.999
    // gets the "rounded to 1" ending.
    const bool lossless = static_cast<float>(d.average.avg_gain) > 0.999f;
    lines.push_back("Average Gain (Avg_Gain): " + mask_field("#.#####", d.average.avg_gain) + " (/) = " +
                    mask_field("+#.###", d.average.avg_gain_dbi) +
                    (lossless ? " dBi, rounded to 1 (0 dBi)!" : " dBi"));
    lines.push_back("");
    lines.push_back("Sky   zones            : " + mask_field("##.#####", d.average.sky_zones));
    lines.push_back("Earth zones            : " + mask_field("##.#####", d.average.earth_zones));
    // The sum is formed in long double and narrowed to float, and mask_field then rounds that
    // float's exact value.
    const float total_zones = static_cast<float>(static_cast<long double>(d.average.sky_zones) +
                                                 static_cast<long double>(d.average.earth_zones));
    lines.push_back("Total zone             : " + mask_field("##.#####", total_zones));
    lines.push_back("");
    lines.push_back("alpha  T_pattern  T_loss   T_tot      G/T       Sky     Earth     Total   Local_Avg_Gain  "
                    "LAG/Avg_Gain  alpha");
    lines.push_back(" deg.          K       K       K       dB     zones     zones      zone            (LAG)      "
                    "           deg.");

    const long double four_pi = 4.0L * static_cast<long double>(3.141592653589793);
    // One row for each alpha from first to last inclusive; step must be above zero, and every
    // array must have an entry at range.last.
    for (int a = d.range.first; a <= d.range.last; a += d.range.step) {
        const double total = static_cast<double>(static_cast<long double>(d.sky[a]) + d.earth[a]);
        const double lag = static_cast<double>(total / four_pi);
        // The local average gain is total / 4π, and percent is that gain relative to avg_gain; a
        // total of 4π with avg_gain 0.5 gives a LAG of 1 and 200 %.
        const double percent = static_cast<double>(total / four_pi / d.average.avg_gain * 100.0L);
        std::string row = "   " + mask_field("##", a);
        row += "    " + mask_field("####.##", d.t_pattern[a]);
        row += "  " + mask_field("###.##", d.average.t_loss);
        row += " " + mask_field("####.##", d.t_total[a]);
        row += "  " + mask_field("+##.###", d.g_over_t[a]);
        row += "  " + mask_field("##.#####", d.sky[a]);
        row += "  " + mask_field("##.#####", d.earth[a]);
        row += "  " + mask_field("##.#####", total);
        // The gaps are fixed runs of blanks, so the columns stay aligned only while no field
        // overflows into "%".
        row += std::string(10, ' ') + mask_field("#.#####", lag);
        row += std::string(5, ' ') + mask_field("###.###", percent) + " %";
        row += std::string(5, ' ') + mask_field("##", a);
        lines.push_back(row);
    }
    std::string bytes;
    // Every line, including the last, ends with CR LF.
    for (const std::string& l : lines) bytes += l + "\r\n";
    return bytes;
}

std::vector<std::string> crlf_lines(const std::string& bytes, bool* complete) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        // Only the pair CR LF splits lines; a lone CR or LF stays inside the line.
        const size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    // complete is true for empty bytes or bytes that end in CR LF; any trailing text without CR LF
    // is still returned as the last line.
    if (complete != nullptr) *complete = start == bytes.size();
    if (start != bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

namespace {

bool digits_at(const std::string& s, std::initializer_list<size_t> positions) {
    for (size_t p : positions) {
        // A position past the end counts as not a digit.
        if (p >= s.size() || s[p] < '0' || s[p] > '9') return false;
    }
    return true;
}

}  // namespace

Stamp stamp_of(const std::string& bytes) {
    const std::vector<std::string> lines = crlf_lines(bytes);
    Stamp stamp;
    // Fewer than four lines leave both texts empty.
    if (lines.size() < 4) return stamp;
    // The value starts after the 25-character label; a shorter line gives an empty text, which
    // fails the size checks below.
    const std::string date = lines[2].substr(std::min<size_t>(25, lines[2].size()));
    const std::string time = lines[3].substr(std::min<size_t>(25, lines[3].size()));
    // Month and day are read only from a 10-character text; day 31 is accepted for every month.
    const int month = date.size() == 10 ? std::atoi(date.substr(0, 2).c_str()) : 0;
    const int day = date.size() == 10 ? std::atoi(date.substr(3, 2).c_str()) : 0;
    if (date.size() == 10 && date[2] == '-' && date[5] == '-' && digits_at(date, {0, 1, 3, 4, 6, 7, 8, 9}) &&
        month >= 1 && month <= 12 && day >= 1 && day <= 31) {
        stamp.date = date;
    }
    // The time must use ':' as its separator, with hours up to 23 and minutes and seconds up to
    // 59.
    if (time.size() == 8 && time[2] == ':' && time[5] == ':' && digits_at(time, {0, 1, 3, 4, 6, 7}) &&
        std::atoi(time.substr(0, 2).c_str()) <= 23 && std::atoi(time.substr(3, 2).c_str()) <= 59 &&
        std::atoi(time.substr(6, 2).c_str()) <= 59) {
        stamp.time = time;
    }
    return stamp;
}

}  // namespace support
