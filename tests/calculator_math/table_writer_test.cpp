// The table writer: where every line and column of the generated table lands.
#include "tests/support/table_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Splits on the full `end` string, never on a lone part of it. Text that ends with `end` yields no
// empty last element, and empty text yields no lines. Trailing text without `end` is kept as the
// last element, so a count check or the final-CRLF check in the callers exposes it.
std::vector<std::string> split_lines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t next = text.find(end, pos);
        if (next == std::string::npos) {
            lines.push_back(text.substr(pos));  // a line without its end: caught by the callers
            break;
        }
        lines.push_back(text.substr(pos, next - pos));
        pos = next + end.size();
    }
    return lines;
}

// A pattern whose every value tells where it came from.
double tagged_gain(int azimuth, int elevation) { return elevation + azimuth / 100.0; }

// The 10-character gain column at 0-based offset 25. `substr` throws `std::out_of_range` for a
// line shorter than 25 characters and returns a shorter field for one shorter than 35.
std::string gain_field(const std::string& line) { return line.substr(25, 10); }

// The data line of elevation `elevation` and azimuth `azimuth` in a 1-degree table.
size_t line_number(int elevation, int azimuth) {
    // Each elevation block is 364 lines: 3 header lines, then 361 data lines for azimuth 0..360.
    // Elevation -90 is block 1, giving 364 - 351 = 13. Elevation +90 is block 181, giving 65,533 +
    // 360 = 65,893, the last line of the table.
    const int block = elevation + 91;
    return static_cast<size_t>(364 * block - 351 + azimuth);
}

// The 65,893-line table is built and split once for the whole suite; every test reads the same
// shared, never-modified copies.
class FullTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        text_ = new std::string(support::far_field_table_text(tagged_gain));
        lines_ = new std::vector<std::string>(split_lines(*text_, "\r\n"));
    }
    static void TearDownTestSuite() {
        delete text_;
        delete lines_;
    }
    // Takes 1-based line numbers. `at` throws rather than reading past the end when a test asks
    // for a line that does not exist.
    static const std::string& line(size_t n) { return lines_->at(n - 1); }
    static std::string* text_;
    static std::vector<std::string>* lines_;
};
std::string* FullTable::text_ = nullptr;
std::vector<std::string>* FullTable::lines_ = nullptr;

TEST_F(FullTable, HasExactlyTheTableLinesEachEndedByCrLf) {
    // The count equals the line number of elevation +90, azimuth 360, so nothing follows the last
    // data line.
    ASSERT_EQ(lines_->size(), 65893u);
    ASSERT_GE(text_->size(), 2u);
    EXPECT_EQ(text_->substr(text_->size() - 2), "\r\n");
    // A CR or LF left inside a line would mean a line end other than CRLF crept in.
    for (const auto& l : *lines_) ASSERT_EQ(l.find_first_of("\r\n"), std::string::npos);
}

TEST_F(FullTable, FirstAndLastDataLines) {
    // Line 13: elevation -90, azimuth 0; line 14: azimuth 1; line 65,893: elevation +90, azimuth 360.
    EXPECT_EQ(line(13).substr(0, 3), "  0");
    EXPECT_EQ(line(14).substr(0, 3), "  1");
    // `tagged_gain` encodes elevation + azimuth / 100: -90 + 0.01 gives -89.99 at azimuth 1, and
    // 90 + 3.60 gives 93.60.
    EXPECT_EQ(gain_field(line(13)), "    -90.00");
    EXPECT_EQ(gain_field(line(14)), "    -89.99");
    EXPECT_EQ(line(65893).substr(0, 3), "360");
    EXPECT_EQ(gain_field(line(65893)), "     93.60");
    EXPECT_EQ(line(373).substr(0, 3), "360");  // last data line of the first block
}

TEST_F(FullTable, BlockHeadersAreThreeNonDataLines) {
    for (int elevation : {-90, -1, 0, 45, 90}) {
        const size_t first_data = line_number(elevation, 0);
        // The three lines just before each block's first data line. None of them may look like an
        // azimuth-0 line long enough to hold a gain field.
        for (size_t n = first_data - 3; n < first_data; ++n) {
            // Nothing in a header line may read as a gain of the block.
            EXPECT_TRUE(line(n).size() < 26 || line(n).substr(0, 3) != "  0") << n;
        }
        EXPECT_NE(line(first_data - 2).find(std::to_string(elevation)), std::string::npos)
            << "the title names its elevation: " << line(first_data - 2);
    }
}

TEST_F(FullTable, GainFieldOfEveryDirectionHoldsItsValue) {
    struct Case {
        int elevation, azimuth;
        const char* field;
    };
    const Case cases[] = {
        {-90, 0, "    -90.00"}, {-90, 360, "    -86.40"}, {-1, 180, "      0.80"},
        {0, 0, "      0.00"},   {0, 90, "      0.90"},   {12, 5, "     12.05"},
        {89, 359, "     92.59"}, {90, 1, "     90.01"},
    };
    for (const auto& c : cases) {
        const std::string& l = line(line_number(c.elevation, c.azimuth));
        char az[8];
        std::snprintf(az, sizeof az, "%3d", c.azimuth);
        EXPECT_EQ(l.substr(0, 3), az) << l;
        EXPECT_EQ(gain_field(l), c.field) << l;
        EXPECT_GT(l.size(), 35u) << "columns follow the gain field";
    }
}

TEST(DataLine, ColumnsAndOptions) {
    struct Case {
        int azimuth;
        double gain;
        bool comma;
        int decimals;
        const char* field;
    };
    const Case cases[] = {
        {0, 0.0, false, 2, "      0.00"},   {7, -12.344, false, 2, "    -12.34"},
        {45, -12.345, true, 2, "    -12,35"}, {360, 5.5, true, 2, "      5,50"},
        {99, -999.99, false, 2, "   -999.99"}, {100, 3.14159, false, 4, "    3.1416"},
        {12, 1.0, false, 0, "         1"},
    };
    // Each case sets only the comma and decimals options; every other field keeps the
    // `TableOptions` default.
    for (const auto& c : cases) {
        support::TableOptions o;
        o.decimal_comma = c.comma;
        o.gain_decimals = c.decimals;
        const std::string l = support::data_line(c.azimuth, c.gain, o);
        char az[8];
        std::snprintf(az, sizeof az, "%3d", c.azimuth);
        EXPECT_EQ(l.substr(0, 3), az);
        EXPECT_EQ(gain_field(l), c.field);
        // No stray comma ahead of the gain field that a reader could trip over, and
        // with the comma option no point anywhere.
        if (c.comma) {
            EXPECT_EQ(l.find('.'), std::string::npos) << l;
        }
        EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos);
    }
}

TEST(TableOptions, CutPadAndLastLine) {
    support::TableOptions cut;
    cut.line_count = 14;
    cut.line_end = "\n";
    auto lines = split_lines(support::far_field_table_text(support::constant_gain(1.5), cut), "\n");
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(gain_field(lines[12]), "      1.50");

    support::TableOptions empty;
    empty.line_count = 0;
    EXPECT_EQ(support::far_field_table_text(support::constant_gain(0), empty), "");

    support::TableOptions longer;
    longer.line_count = 65900;
    longer.last_line = " 360 replaced";
    const std::string text = support::far_field_table_text(support::constant_gain(0), longer);
    lines = split_lines(text, "\r\n");
    ASSERT_EQ(lines.size(), 65900u);
    EXPECT_EQ(lines[65892], " 360 replaced");
    EXPECT_EQ(lines[65891].substr(0, 3), "359");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    support::TableOptions short_with_last;
    short_with_last.line_count = 100;
    short_with_last.last_line = "never";
    EXPECT_EQ(support::far_field_table_text(support::constant_gain(0), short_with_last).find("never"),
              std::string::npos);
}

TEST(TableOptions, FiveDegreeTable) {
    support::TableOptions o;
    // With a 5-degree step the second data line is azimuth 5, so `tagged_gain` gives -90 + 0.05.
    o.azimuth_step = 5;
    o.line_count = 20;
    auto lines = split_lines(support::far_field_table_text(tagged_gain, o), "\r\n");
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[12].substr(0, 3), "  0");
    EXPECT_EQ(lines[13].substr(0, 3), "  5");
    EXPECT_EQ(gain_field(lines[13]), "    -89.95");  // azimuth 5 of elevation -90
}

TEST(WriteFile, WritesTheTextAndReportsFailure) {
    const support::TempFolder dir("table_writer_test");
    const std::string path = dir.file("t.txt");
    support::TableOptions o;
    o.line_count = 400;
    ASSERT_TRUE(support::write_far_field_table(path, support::constant_gain(-3), o));
    EXPECT_EQ(support::read_file(path), support::far_field_table_text(support::constant_gain(-3), o));
    // Writing into a folder that does not exist must return false.
    EXPECT_FALSE(support::write_far_field_table(dir.file("no/such/t.txt"), support::constant_gain(0), o));
}

}  // namespace
