// Text to number: blanks skipped anywhere, reading stops at the first misfit, the
// value is the nearest extended-precision number. Expected values are long double
// literals, which the compiler rounds correctly on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "host/text.h"

namespace {

using host::text::val_parse;

// The error code is not stored here: every case checked through expect_cases must parse with error
// 0.
struct ValCase {
    std::string text;
    long double expected;
};

// EXPECT_EQ on long double demands the exact nearest value, so even a slip in the last bit fails a
// case.
void expect_cases(const ValCase* begin, const ValCase* end) {
    for (const ValCase* c = begin; c != end; ++c) {
        SCOPED_TRACE("\"" + c->text + "\"");
        const auto r = val_parse(c->text);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.value, c->expected);
    }
}

// Covers an optional sign (either + or -), a leading or trailing point, leading zeros, and D or d
// as an exponent letter beside E. The 36-digit pi has more digits than an extended number holds,
// so the parser must round to nearest just as the compiler rounds the literal.
TEST(ValParse, ReadsTheTextsOfTheNumberForms) {
    const ValCase cases[] = {
        {" 0", 0.0L},          {"300", 300.0L},        {" 300", 300.0L},
        {".5", 0.5L},          {" .5", 0.5L},          {".05", 0.05L},
        {"-.25", -0.25L},      {"1.5E+10", 1.5E10L},   {" 1.5E+10", 1.5E10L},
        {"1E-09", 1E-9L},      {" 1E-09", 1E-9L},      {"15E-3", 0.015L},
        {"123.456", 123.456L}, {"-7", -7.0L},          {"+7", 7.0L},
        {"0.1", 0.1L},         {"1.", 1.0L},           {"007", 7.0L},
        {"2D3", 2000.0L},      {"2d-1", 0.2L},         {"2e2", 200.0L},
        {"1E0000000000000000000000002", 100.0L},  // leading exponent zeros are not significant
        {"3.14159265358979323846264338327950288", 3.14159265358979323846264338327950288L},
    };
    expect_cases(std::begin(cases), std::end(cases));
}

// Blanks and tabs are dropped anywhere, even between a sign and its digits or inside an exponent:
// "1 E - 2" reads as 1E-2 = 0.01.
TEST(ValParse, SkipsBlanksAndTabsAnywhere) {
    const ValCase cases[] = {
        {"1 2 3", 123.0L},    {"- 5", -5.0L},       {"\t1\t2", 12.0L},
        {"1 . 5", 1.5L},      {"1E 2", 100.0L},     {"1 E - 2", 0.01L},
        {"  -  . 2 5", -0.25L}, {"1 000 000", 1000000.0L},
    };
    expect_cases(std::begin(cases), std::end(cases));
}

// The value of the prefix read so far stands, and the error stays 0. "1e" and "1e+" give 1 because
// a dangling exponent mark adds nothing, and "+-7" gives 0 because the second sign comes before
// any digit. "1E2 3" gives 1E23 because the blank is skipped and the 3 joins the exponent. A
// newline is not a blank, so "3\n4" stops at 3.
TEST(ValParse, StopsAtTheFirstCharacterThatDoesNotFit) {
    const ValCase cases[] = {
        {"1,5", 1.0L},       {"12abc", 12.0L},    {"1.5.3", 1.5L},    {"+-7", 0.0L},
        {"5-3", 5.0L},       {"1e", 1.0L},        {"1e+", 1.0L},      {"1E2E3", 100.0L},
        {"1.5E2.5", 150.0L}, {"1E+-2", 1.0L},     {"-1-", -1.0L},     {"3\n4", 3.0L},
        {".-5", 0.0L},       {"x12", 0.0L},       {"1E2 3", 1E23L},
    };
    expect_cases(std::begin(cases), std::end(cases));
}

// Signs, points, exponents and "&" prefixes that bring no digit, or only zeros, all give +0.
TEST(ValParse, TextWithoutSignificantDigitsGivesZero) {
    for (const char* text : {"", "-", "+", ".", "-.", "E5", "e5", "-E5", "   ", "0", "-0", "0.000",
                             "-0.0E7", ",1", "&", "&X1", "&H", "&o", "&b"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        const auto r = val_parse(text);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.value, 0.0L);
        // The sign bit is checked because -0 == +0 would pass EXPECT_EQ; "-0" and "-0.0E7" must
        // still give a positive zero.
        EXPECT_FALSE(std::signbit(r.value));
    }
}

// The cases reach past eighteen digits up to 2^64 - 1, which is also exact because the extended
// mantissa holds 64 bits; above that, the spacing between neighbours becomes 2.
TEST(ValParse, WholeNumbersUpToEighteenDigitsAreExact) {
    const ValCase cases[] = {
        {"123456789012345678", 123456789012345678.0L},
        {"999999999999999999", 999999999999999999.0L},
        {"-999999999999999999", -999999999999999999.0L},
        {"9223372036854775807", 9223372036854775807.0L},      // 2^63 - 1 still fits 64 bits
        {"18446744073709551615", 18446744073709551615.0L},    // 2^64 - 1
        // Beyond 64 bits: 2^64 + 1 lies halfway and goes to the even mantissa 2^64,
        // 2^64 + 3 to 2^64 + 4.
        {"18446744073709551617", 18446744073709551616.0L},
        {"18446744073709551619", 18446744073709551620.0L},
    };
    expect_cases(std::begin(cases), std::end(cases));
}

// Digits and exponent are combined before scaling: 5000 zeros after the point with E5001 cancel
// out to exactly 1, although 10^5001 alone would overflow. Results past the range give 0 or
// ±infinity, still with error 0.
TEST(ValParse, ExtremeScales) {
    // 5000 exceeds the long double exponent range of about 4932, so these cases fail if the digits
    // are scaled on their own.
    const std::string many_zeros(5000, '0');
    const ValCase cases[] = {
        {"0." + many_zeros + "1E5001", 1.0L},
        {"1" + many_zeros + "E-5000", 1.0L},
        {"1E4932", 1E4932L},
        {"3.6451995318824746025e-4951", 3.6451995318824746025e-4951L},  // smallest subnormal
        {"1E-5000", 0.0L},
        {"1E-123456789012345678", 0.0L},
        {"1E5000", std::numeric_limits<long double>::infinity()},
        {"-1E123456789012345678", -std::numeric_limits<long double>::infinity()},
        // Eighteen exponent digits are read; the nineteenth is left.
        {"1E-0000001000000000000000001", 0.0L},
    };
    expect_cases(std::begin(cases), std::end(cases));
}

// The strtod and strtof lines show the difference: rounding once goes the other way, so a parser
// that rounded straight to double or single would fail these checks.
TEST(ValParse, ResultIsExtendedSoTheCallerRoundsTwice) {
    // 1 + 2^-53 lies halfway between the doubles 1 and 1 + 2^-52; it is an extended
    // number. A decimal a hair above it reads as exactly that extended number, which
    // then goes to the even double 1, where strtod goes up.
    const char* above_half = "1.000000000000000111022302462515654042363166809082031250001";
    const long double x = val_parse(above_half).value;
    EXPECT_EQ(x, 1.0L + 0x1p-53L);
    EXPECT_EQ(static_cast<double>(x), 1.0);
    EXPECT_EQ(std::strtod(above_half, nullptr), 1.0 + 0x1p-52);

    // 1 + 3 * 2^-53, halfway between 1 + 2^-52 (odd) and 1 + 2^-51 (even), less a hair.
    const char* below_half = "1.00000000000000033306690738754696212708950042724609374999";
    const long double y = val_parse(below_half).value;
    EXPECT_EQ(y, 1.0L + 0x3p-53L);
    EXPECT_EQ(static_cast<double>(y), 1.0 + 0x1p-51);
    EXPECT_EQ(std::strtod(below_half, nullptr), 1.0 + 0x1p-52);

    // The same for single: 1 + 2^-24 is the halfway point between 1 and 1 + 2^-23.
    const char* single_above = "1.0000000596046447753906250001";
    const long double z = val_parse(single_above).value;
    EXPECT_EQ(z, 1.0L + 0x1p-24L);
    EXPECT_EQ(static_cast<float>(z), 1.0f);
    EXPECT_EQ(std::strtof(single_above, nullptr), 1.0f + 0x1p-23f);
}

// One based-number text with its expected value and error code; 6 is the code for more than 64
// significant bits.
struct BasedCase {
    std::string text;
    long double expected;
    int32_t error;
};

// The prefix letter may be upper or lower case. A digit outside the base, or a blank, ends the
// reading ("&o8" gives 0, "&b102" gives 2, "&H1 2" gives 1), unlike decimal text, where blanks are
// skipped. The 64 bits are read as signed, so a set top bit gives a negative value. Leading zeros
// don't count toward the 64 bits. Octal "1" plus 21 sevens is 1 + 63 = 64 bits, which gives -1,
// while "2" plus 21 zeros needs 65 bits, which gives error 6 with value 0.
TEST(ValParse, HexOctalBinaryAsSixtyFourBitTwosComplement) {
    const BasedCase cases[] = {
        {"&H1F", 31.0L, 0},
        {"&hff", 255.0L, 0},
        {" &H10", 16.0L, 0},
        {"\t&HFFFF", 65535.0L, 0},
        {"&O17", 15.0L, 0},
        {"&o8", 0.0L, 0},
        {"&B101", 5.0L, 0},
        {"&b102", 2.0L, 0},
        {"&H1G", 1.0L, 0},
        {"&H1 2", 1.0L, 0},
        {"&HFFFFFFFFFFFFFFFF", -1.0L, 0},
        {"&H7FFFFFFFFFFFFFFF", 9223372036854775807.0L, 0},
        {"&H8000000000000000", -9223372036854775808.0L, 0},
        {"&H00000000000000000001", 1.0L, 0},  // leading zeros are not significant
        {"&O1777777777777777777777", -1.0L, 0},
        {"&B" + std::string(64, '1'), -1.0L, 0},
        {"&B1" + std::string(63, '0'), -9223372036854775808.0L, 0},
        {"&H10000000000000000", 0.0L, 6},
        {"&O2000000000000000000000", 0.0L, 6},
        {"&B1" + std::string(64, '0'), 0.0L, 6},
        {"&H" + std::string(40, 'F'), 0.0L, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const auto r = val_parse(c.text);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.value, c.expected);
    }
}

// After a sign only decimal text fits, so the ampersand ends the reading: the value is 0, and no
// error is raised.
TEST(ValParse, ASignBeforeTheAmpersandIsNotANumber) {
    EXPECT_EQ(val_parse("-&H10").value, 0.0L);
    EXPECT_EQ(val_parse("- &H10").error, 0);
}

}  // namespace
