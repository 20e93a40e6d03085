// Numbers to text: a blank or "-" first, seven significant digits for a single.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "host/text.h"

namespace {

using namespace host::text;

struct SingleCase {
    float value;
    const char* expected;
};

TEST(StrFromSingle, FixedPointForms) {
    const SingleCase cases[] = {
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {300.0f, " 300"},
        {123.456f, " 123.456"},   // 123.456001... rounds back to seven digits
        {0.5f, " .5"},
        {0.05f, " .05"},
        {-0.25f, "-.25"},
        {1.0f, " 1"},
        {-7.0f, "-7"},
        {1000000.0f, " 1000000"},
        {9999999.0f, " 9999999"},           // e = 6: still fixed point
        {12345.67f, " 12345.67"},           // single 12345.669921875
        {1.0f / 3.0f, " .3333333"},
        {-2.0f / 3.0f, "-.6666667"},
        {0.1234567f, " .1234567"},          // e - s = -8
        {1e-7f, " .0000001"},               // e - s = -8
        {0.00012f, " .00012"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(str_from_single(c.value), c.expected);
    }
}

TEST(StrFromSingle, ScientificForms) {
    const SingleCase cases[] = {
        {1.5e10f, " 1.5E+10"},
        {-1.5e10f, "-1.5E+10"},
        {1e-9f, " 1E-09"},
        {1e7f, " 1E+07"},                   // e = 7
        {12345678.0f, " 1.234568E+07"},
        {123456789.0f, " 1.234568E+08"},    // single 123456792
        {1e-8f, " 1E-08"},                  // e - s = -9
        {1.5e-7f, " 1.5E-07"},
        {0.01234567f, " 1.234567E-02"},     // seven digits would need eight decimals
        {FLT_MAX, " 3.402823E+38"},         // 340282346638528859811704183484516925440
        {-FLT_MAX, "-3.402823E+38"},
        {FLT_MIN, " 1.175494E-38"},
        {std::nextafterf(0.0f, 1.0f), " 1.401298E-45"},
        {16777216.0f, " 1.677722E+07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(str_from_single(c.value), c.expected);
    }
}

TEST(StrFromSingle, RoundsAtTheSeventhDigit) {
    // 1.99999988079071044921875: the carry runs through every digit.
    EXPECT_EQ(str_from_single(std::nextafterf(2.0f, 0.0f)), " 2");
    // 0.999999940395355224609375: the eighth digit is 4, seven nines stay.
    EXPECT_EQ(str_from_single(std::nextafterf(1.0f, 0.0f)), " .9999999");
    // 8.99999904632568359375 (9 - 2^-20): the eighth digit is 0.
    EXPECT_EQ(str_from_single(std::nextafterf(9.0f, 0.0f)), " 8.999999");
    // 0.100000001490116119384765625 loses its tail.
    EXPECT_EQ(str_from_single(0.1f), " .1");
    // 1234.5625 is a single exactly: a tie at the eighth digit goes to the even digit,
    // as the C library's conversion rounds; 1234.5635 is no single (1234.5634765625).
    EXPECT_EQ(str_from_single(1234.5625f), " 1234.562");
    EXPECT_EQ(str_from_single(1234.5635f), " 1234.563");
    EXPECT_EQ(str_from_single(-1234.5675f), "-1234.568");  // 1234.5675048828125
}

TEST(StrFromLong, SignOrBlankThenDecimal) {
    EXPECT_EQ(str_from_long(0), " 0");
    EXPECT_EQ(str_from_long(5), " 5");
    EXPECT_EQ(str_from_long(-5), "-5");
    EXPECT_EQ(str_from_long(INT32_MAX), " 2147483647");
    EXPECT_EQ(str_from_long(INT32_MIN), "-2147483648");
    EXPECT_EQ(str_from_long(INT32_MIN).size(), 11u);
}

TEST(StrFromUlong, BlankThenDecimal) {
    EXPECT_EQ(str_from_ulong(0), " 0");
    EXPECT_EQ(str_from_ulong(42), " 42");
    EXPECT_EQ(str_from_ulong(UINT32_MAX), " 4294967295");
}

}  // namespace
