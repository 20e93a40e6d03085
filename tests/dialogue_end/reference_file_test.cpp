// The tests' own results-file builder must itself be right before it judges the
// writer: its masks against the worked examples of the formatter, its layout
// against the column positions the file promises.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/dialogue_end/fixtures.h"

namespace dlgtest {
namespace {

// One worked example: the mask, the number and the exact text mask_field must return for them.
struct MaskCase {
    const char* mask;
    double value;
    const char* field;
};

TEST(ReferenceMask, WorkedExamples) {
    // A leading % marks a value too wide for its mask, printed in full: 100 under ## gives %100.
    // Rounding follows the binary value, so 1.005 under +#.## gives +1.00, while 0.125, which is
    // exact in binary, gives +0.13. Under #.###, -0.5 drops its leading zero to fit and gives
    // -.500.
    const MaskCase cases[] = {
        {"+#.##", 1.234, "+1.23"},      {"+#.##", 0, "+0.00"},          {"+#.##", -0.52, "-0.52"},
        {"+#.##", -0.004, "-0.00"},     {"+#.##", 0.125, "+0.13"},      {"+#.##", 1.005, "+1.00"},
        {"+#.##", 12.5, "%+12.50"},     {"#.###", 0.5, "0.500"},        {"#.###", 0.9996, "1.000"},
        {"#.###", -0.5, "-.500"},       {"#.###", -1.5, "%-1.500"},     {"##", 5, " 5"},
        {"##", 0, " 0"},                {"##", -5, "-5"},               {"##", 100, "%100"},
        {"###", 90, " 90"},             {"###.##", 5.5, "  5.50"},      {"###.##", 0.25, "  0.25"},
        {"###.##", -5.5, " -5.50"},     {"###.##", 999.996, "%1000.00"}, {"####.##", 290, " 290.00"},
        {"+##.##", 7.5, "+ 7.50"},      {"+##.##", -7.5, "- 7.50"},     {"+##.###", 12.3456, "+12.346"},
        {"+##.###", -5.1234, "- 5.123"}, {"+##.###", 123.4, "%+123.400"}, {"##.#####", 2.718282, " 2.71828"},
        {"##.#####", 12.345678, "12.34568"},
        {"####.##", static_cast<double>(10.285f), "  10.28"},  // the single lies below 10.285
        {"####.##", 10.285, "  10.29"},
        // From the results file's own examples.
        {"+##.###", -5.5, "- 5.500"},   {"+##.##", static_cast<double>(7.85f), "+ 7.85"},
        {"+#.###", -0.5, "-0.500"},     {"#.#####", 0.85, "0.85000"},
    };
    for (const MaskCase& c : cases) {
        EXPECT_EQ(mask_field(c.mask, c.value), c.field) << c.mask << " " << c.value;
    }
}

TEST(ReferenceLayout, HeaderAndRowColumns) {
    calc::RunData d;
    // One alpha, 45, so the file has 21 header lines and one row: 22 lines.
    fill_results(d, 45, 45, 1);
    d.results_file_name = "r.txt";
    const std::vector<std::string> lines = crlf_lines(expected_results_file(d, "01-02-2003", "04:05:06"));
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[10].size(), 86u);
    EXPECT_EQ(lines[11].size(), 103u);
    for (int l : {10, 11}) {
        EXPECT_EQ(lines[l].find("phi"), 39u) << l;
        EXPECT_EQ(lines[l].find("theta"), 65u) << l;
    }
    // Each title and unit ends in the last column of its field (1-based columns).
    const std::string& titles = lines[19];
    const std::string& units = lines[20];
    ASSERT_EQ(titles.size(), 109u);
    ASSERT_EQ(units.size(), 109u);
    struct End {
        const char* title;
        const char* unit;
        size_t last_column;
    };
    const End ends[] = {{"T_pattern", "K", 16}, {"T_loss", "K", 24},  {"T_tot", "K", 32},
                        {"G/T", "dB", 41},      {"Sky", "zones", 51}, {"Earth", "zones", 61},
                        {"Total", "zone", 71},  {"Local_Avg_Gain", "(LAG)", 88}};
    for (const End& e : ends) {
        const std::string t = e.title;
        const std::string u = e.unit;
        // last_column is 1-based, so last_column minus the length is the 0-based start. T_pattern,
        // 9 characters ending at column 16, starts at index 7.
        EXPECT_EQ(titles.substr(e.last_column - t.size(), t.size()), t);
        EXPECT_EQ(units.substr(e.last_column - u.size(), u.size()), u) << e.unit;
    }
    // LAG/Avg_Gain ends at column 102, and the alpha title and unit are repeated at the row's
    // right edge, ending at column 109.
    EXPECT_EQ(titles.substr(102 - 12, 12), "LAG/Avg_Gain");
    EXPECT_EQ(titles.substr(104, 5), "alpha");
    EXPECT_EQ(units.substr(105, 4), "deg.");
    EXPECT_EQ(titles.substr(0, 5), "alpha");
    EXPECT_EQ(units.substr(1, 4), "deg.");

    const std::string& row = lines[21];
    ASSERT_EQ(row.size(), 109u);
    EXPECT_EQ(row.substr(3, 2), "45");
    EXPECT_EQ(row.substr(107, 2), "45");
    // The LAG/Avg_Gain value ends with a percent sign in column 102, with a blank before it.
    EXPECT_EQ(row.substr(100, 2), " %");
    // Blanks between the fields: 3, 4, 2, 1, 2, 2, 2, 2, 10, 5 and 5 after " %".
    for (auto [from, count] : {std::pair{0, 3}, {5, 4}, {16, 2}, {24, 1}, {32, 2}, {41, 2}, {51, 2}, {61, 2},
                               {71, 10}, {88, 5}, {102, 5}}) {
        EXPECT_EQ(row.substr(from, count), std::string(count, ' ')) << from;
    }
}

}  // namespace
}  // namespace dlgtest
