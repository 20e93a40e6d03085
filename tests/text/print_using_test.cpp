// The picture-mask formatter: worked examples, overflow and sign placement, the
// rounding carry that rebuilds the field, and the front ends.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "host/print_using.h"

namespace {

using namespace host::print_using;

// One case for format_double: the mask, the value, and the whole expected output.
struct DoubleCase {
    const char* mask;
    double value;
    const char* expected;
};

// Each case starts from an empty output, and the trace adds the mask and value to any failure
// message.
void expect_double_cases(const DoubleCase* begin, const DoubleCase* end) {
    for (const DoubleCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string("mask \"") + c->mask + "\" value " + std::to_string(c->value));
        std::string out;
        EXPECT_EQ(format_double(c->mask, c->value, out), 0);
        EXPECT_EQ(out, c->expected);
    }
}

TEST(PrintUsing, WorkedExamples) {
    // In these masks, # is a digit position, a leading + puts the sign in front of the positions,
    // and a field too wide for its mask gets a % in front; 0.125 rounds half away from zero to
    // +0.13, and -0.5 under "#.###" spends its one position on the minus.
    const DoubleCase cases[] = {
        {"+#.##", 1.234, "+1.23"},
        {"+#.##", 0, "+0.00"},
        {"+#.##", -0.52, "-0.52"},
        {"+#.##", -0.004, "-0.00"},
        {"+#.##", 0.125, "+0.13"},          // half away from zero, where printf gives 0.12
        {"+#.##", 1.005, "+1.00"},          // the double is 1.00499999999999989...
        {"+#.##", 12.5, "%+12.50"},
        {"#.###", 0.5, "0.500"},
        {"#.###", 0.9996, "1.000"},
        {"#.###", -0.5, "-.500"},
        {"#.###", -1.5, "%-1.500"},
        {"##", 5, " 5"},
        {"##", 0, " 0"},
        {"##", -5, "-5"},
        {"##", 100, "%100"},
        {"###", 90, " 90"},
        {"###.##", 5.5, "  5.50"},
        {"###.##", 0.25, "  0.25"},
        {"###.##", -5.5, " -5.50"},
        {"###.##", 999.996, "%1000.00"},
        {"####.##", 290, " 290.00"},
        {"+##.##", 7.5, "+ 7.50"},
        {"+##.##", -7.5, "- 7.50"},
        {"+##.###", 12.3456, "+12.346"},
        {"+##.###", -5.1234, "- 5.123"},
        {"+##.###", 123.4, "%+123.400"},
        {"##.#####", 2.718282, " 2.71828"},
        {"##.#####", 12.345678, "12.34568"},
        {"####.##", 10.285, "  10.29"},     // the double is 10.2850000000000001421...
    };
    expect_double_cases(std::begin(cases), std::end(cases));
}

TEST(PrintUsing, SingleIsWidenedExactly) {
    // The single nearest 10.285 is 10.28499984741210937500.
    std::string out;
    // Rounding goes by the float's own exact value, so 10.285f rounds down at two decimals, while
    // the double 10.285 rounds up.
    EXPECT_EQ(format_single("####.##", 10.285f, out), 0);
    EXPECT_EQ(out, "  10.28");
    out.clear();
    // 0.1f is 0.100000001490116...: five decimals show none of the tail.
    EXPECT_EQ(format_single("#.#####", 0.1f, out), 0);
    EXPECT_EQ(out, "0.10000");
    out.clear();
    // 2.675f is 2.67499995231628417969, 2.665f is 2.66499996185302734375.
    EXPECT_EQ(format_single("+#.##", 2.675f, out), 0);
    EXPECT_EQ(out, "+2.67");
    out.clear();
    EXPECT_EQ(format_single("+#.##", -2.665f, out), 0);
    EXPECT_EQ(out, "-2.66");
}

// On overflow the % comes first, then any sign, then every integer digit, with the decimals still
// rounded to the mask.
TEST(PrintUsing, OverflowKeepsEveryDigitAfterThePercent) {
    const double ten_log_of_005 = 10.0 * std::log(0.05) / std::log(10.0);  // -13.0103
    // -99.99 needs three positions with its minus and just fits "###.##", while -100 needs four;
    // under a plus mask the sign follows the %, as -13.01 shows.
    const DoubleCase cases[] = {
        {"###.##", 1000, "%1000.00"},
        {"###.##", 12345.678, "%12345.68"},
        {"###.##", 999.994, "999.99"},
        {"###.##", -99.99, "-99.99"},        // the "-" takes the free position
        {"###.##", -100, "%-100.00"},
        {"+#.##", ten_log_of_005, "%-13.01"},
        // The double nearest 99.995 is 99.99500000000000454747350886464118957519531250:
        // above the half, so the carry makes three integer digits.
        {"+##.##", 99.995, "%+100.00"},
        {"+##.##", 99.99499, "+99.99"},
        {"+##.##", -99.995, "%-100.00"},
        {"###", 1e20, "%100000000000000000000"},
        // 2^70 exactly.
        {"##.##", 1180591620717411303424.0, "%1180591620717411303424.00"},
        {"+#.###", -9.9996, "%-10.000"},     // -9.99959999999999915...: the 5 carries
    };
    expect_double_cases(std::begin(cases), std::end(cases));
}

TEST(PrintUsing, CarriesThatWidenTheField) {
    // Each field is laid out after the rounding carry: 9.5 under "##" becomes "10" and fills both
    // positions, 99.5 needs a third position and gets the %, and -0.4 rounds to zero but keeps its
    // minus.
    const DoubleCase cases[] = {
        {"#.###", 9.9996, "%10.000"},       // 9.99959999999999915...: first digit left out is 5
        {"#.###", 9.9994, "9.999"},
        {"##", 9.5, "10"},
        {"##", 99.5, "%100"},
        {"##", -9.5, "%-10"},
        {"##", 0.5, " 1"},
        {"##", -0.5, "-1"},
        {"##", 0.4, " 0"},
        {"##", -0.4, "-0"},
        {"###", 0.004, "  0"},
        {"###.###", 99.9999, "100.000"},
        {"###.###", 999.9999, "%1000.000"},
        {"####.##", 9999.995, "%10000.00"},  // 9999.99500000000080035...
        {"+#.##", 9.996, "%+10.00"},
        {"+#.##", 9.995, "+9.99"},           // 9.99499999999999921840...
        {"+#.##", 9.994999, "+9.99"},
        {"#.#####", 0.000005, "0.00001"},    // 5.00000000000000040902e-06
        {"#.#####", 0.0000049999, "0.00000"},
        {"#.#####", 0.999996, "1.00000"},
        {"#.#####", 0.999995, "0.99999"},    // 0.99999499999999996724...
        {"+#.###", -0.0005, "-0.001"},       // -5.00000000000000010408e-04
        {"+#.##", 0.0049, "+0.00"},
        {"+#.##", 0.0951, "+0.10"},
    };
    expect_double_cases(std::begin(cases), std::end(cases));
}

TEST(PrintUsing, ZeroPositionsAndSigns) {
    // 1e-300 and denorm_min round to zero but keep their sign, and -1e-300 under "#.###" leaves no
    // position free for the 0.
    const DoubleCase cases[] = {
        // The "0" before the point only when a position is free.
        {"#.###", 0.004, "0.004"},
        {"#.###", -0.004, "-.004"},
        {"#.###", -0.0004, "-.000"},
        {"##.#####", -0.5, "-0.50000"},
        {"+#.##", -0.5, "-0.50"},
        {"###", -7, " -7"},
        // Magnitudes far from the field.
        {"+#.##", 1e-300, "+0.00"},
        {"#.###", -1e-300, "-.000"},
        {"##", std::numeric_limits<double>::denorm_min(), " 0"},
        // Negative zero: the conversion writes "-0.000...", so the value counts as
        // negative, with one integer digit "0".
        {"+#.##", -0.0, "-0.00"},
        {"##", -0.0, "-0"},
        {"###.##", -0.0, " -0.00"},
        {"+##.###", -0.0, "- 0.000"},
        {"#.###", -0.0, "%-0.000"},
        {"+##.###", 0.0, "+ 0.000"},
        {"#.###", 0.0, "0.000"},
    };
    expect_double_cases(std::begin(cases), std::end(cases));
}

TEST(PrintUsing, EveryMaskKeepsItsWidthInRange) {
    // Without overflow the field is exactly as wide as the mask.
    const char* masks[] = {"+#.##", "#.###", "+#.###", "#.#####", "##", "+##.##",
                           "+##.###", "##.#####", "###", "###.##", "###.###", "####.##"};
    const double values[] = {0.0, 0.001, -0.001, 0.5, -0.5, 0.9, -0.9, 3.25, -3.25};
    for (const char* mask : masks) {
        for (double v : values) {
            std::string out;
            ASSERT_EQ(format_double(mask, v, out), 0);
            // An output starting with % has overflowed and is skipped; -3.25 under "#.###" is one,
            // since the minus and the 3 need two positions.
            if (out[0] != '%') {
                EXPECT_EQ(out.size(), std::string(mask).size()) << mask << " " << v;
            }
        }
    }
}

// Infinities and NaNs of either sign return 5 from both front ends and leave the output as it was.
TEST(PrintUsing, NonFiniteValuesAreIllegalAndAppendNothing) {
    for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()}) {
        std::string out = "keep";
        EXPECT_EQ(format_double("+#.##", v, out), 5);
        EXPECT_EQ(out, "keep");
        EXPECT_EQ(format_single("+#.##", static_cast<float>(v), out), 5);
        EXPECT_EQ(out, "keep");
    }
}

// The field is appended to the text already in the output.
TEST(PrintUsing, AppendsToTheOutputText) {
    std::string out = "G/T=";
    EXPECT_EQ(format_double("+#.##", 1.234, out), 0);
    EXPECT_EQ(out, "G/T=+1.23");
}

struct IntegerCase {
    const char* mask;
    int64_t value;
    const char* expected;
};

TEST(PrintUsing, Integers) {
    // INT64_MIN has no positive counterpart in int64_t; the field still shows all its digits after
    // the %, and INT64_MAX keeps its plus and two decimals.
    const IntegerCase cases[] = {
        {"##", 5, " 5"},
        {"##", -5, "-5"},
        {"##", 0, " 0"},
        {"##", 100, "%100"},
        {"##", -10, "%-10"},
        {"###.##", 7, "  7.00"},
        {"+#.##", 0, "+0.00"},
        {"###", INT64_MIN, "%-9223372036854775808"},
        {"+##.##", INT64_MAX, "%+9223372036854775807.00"},
    };
    // 7 under "###.##" shows that a whole number is written with zero decimals when the mask has
    // decimals.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + std::to_string(c.value));
        std::string out;
        EXPECT_EQ(format_integer(c.mask, c.value, out), 0);
        EXPECT_EQ(out, c.expected);
    }
}

struct DigitsCase {
    const char* mask;
    const char* digits;
    bool negative;
    int32_t exponent;
    const char* expected;
};

// format takes the value as a digit string times ten to the exponent: "12345" with -2 is 123.45.
TEST(PrintUsing, DigitStringAndExponent) {
    // "5" with -3 is 0.005, whose first dropped digit is 5, so it rounds up to 0.01; "5" with -4
    // is 0.0005 and drops a leading zero; an exponent of INT32_MIN makes the value far too small
    // to show.
    const DigitsCase cases[] = {
        {"###.#", "12345", false, -2, "123.5"},  // 123.45, half away from zero
        {"###.#", "12345", true, -2, "%-123.5"},  // the "-" needs a fourth position
        {"#.##", "5", false, -3, "0.01"},        // 0.005: the first digit left out is the first digit
        {"#.##", "4", false, -3, "0.00"},
        {"#.##", "5", false, -4, "0.00"},        // 0.0005: the digit left out is a leading zero
        {"#.##", "995", false, -3, "1.00"},      // the carry gives the value an integer digit
        {"##", "15", false, 0, "15"},
        {"####", "15", false, 2, "1500"},
        {"###", "15", false, 2, "%1500"},
        {"+#.##", "1", false, INT32_MIN, "+0.00"},
        {"##.##", "7", false, -1, " 0.70"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.digits + "E" + std::to_string(c.exponent));
        std::string out;
        EXPECT_EQ(format(c.mask, 0, out, c.digits, c.negative, c.exponent), 0);
        EXPECT_EQ(out, c.expected);
    }
}

// An empty string, a non-digit, a sign among the digits, and an exponent of INT32_MAX each return
// 5 and append nothing.
TEST(PrintUsing, BadDigitStringsAndHugeExponentsAreRefused) {
    std::string out = "keep";
    EXPECT_EQ(format("##", 0, out, "", false, 0), 5);
    EXPECT_EQ(format("##", 0, out, "1a", false, 0), 5);
    EXPECT_EQ(format("##", 0, out, "-1", false, 0), 5);
    EXPECT_EQ(format("##", 0, out, "1", false, INT32_MAX), 5);
    EXPECT_EQ(out, "keep");
}

TEST(PrintUsing, LiteralsAroundFieldsAndTheNextPosition) {
    const std::string mask = "a ## b ##";
    std::string out;
    int32_t next = -1;
    // Each call writes one field together with the text around it, up to the next field, and sets
    // next to where that field starts: "a ", " 5", " b ", with next at the second "##", 7; the
    // call from there ends the mask and sets next back to 0.
    EXPECT_EQ(format(mask, 0, out, "5", false, 0, &next), 0);
    EXPECT_EQ(out, "a  5 b ");
    EXPECT_EQ(next, 7);
    out.clear();
    EXPECT_EQ(format(mask, next, out, "7", false, 0, &next), 0);
    EXPECT_EQ(out, " 7");
    EXPECT_EQ(next, 0);

    out.clear();
    EXPECT_EQ(format("_##", 0, out, "5", false, 0, &next), 0);  // "_" makes the next "#" text
    EXPECT_EQ(out, "#5");
    out.clear();
    // A + that is not followed by a field is text, so both + signs stay as written, and -5 fills
    // the "##" with its minus inside.
    EXPECT_EQ(format("+x ## +", 0, out, "5", true, 0, &next), 0);
    EXPECT_EQ(out, "+x -5 +");
    EXPECT_EQ(next, 0);
}

// A mask with no digit position returns 5, leaves the output as it was and sets next to 0; in "_#"
// the # is text.
TEST(PrintUsing, AMaskWithoutAFieldIsIllegal) {
    for (const char* mask : {"", "abc", "+", "_#", "+.", "."}) {
        std::string out = "keep";
        int32_t next = -1;
        EXPECT_EQ(format(mask, 0, out, "5", false, 0, &next), 5) << mask;
        EXPECT_EQ(out, "keep");
        EXPECT_EQ(next, 0);
        EXPECT_EQ(format_double(mask, 1.0, out), 5) << mask;
        EXPECT_EQ(format_integer(mask, 1, out), 5) << mask;
        EXPECT_EQ(out, "keep");
    }
}

}  // namespace
