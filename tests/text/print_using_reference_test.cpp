// The formatter against a slow exact reference over many random doubles and all the
// calculator's masks. The reference never looks at the C library's digits: it expands
// each double exactly and applies the field rules to that expansion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "exact_decimal.h"
#include "host/print_using.h"

namespace {

using exact_reference::Decimal;
using exact_reference::Mask;

// Each row holds the mask text, whether it starts with a plus, its integer positions and its
// decimals; the worked examples pick rows by index, from 0 for "+#.##" to 11 for "####.##".
const Mask MASKS[] = {
    {"+#.##", true, 1, 2},    {"#.###", false, 1, 3},   {"+#.###", true, 1, 3},   {"#.#####", false, 1, 5},
    {"##", false, 2, 0},      {"+##.##", true, 2, 2},   {"+##.###", true, 2, 3},  {"##.#####", false, 2, 5},
    {"###", false, 3, 0},     {"###.##", false, 3, 2},  {"###.###", false, 3, 3}, {"####.##", false, 4, 2},
};

// The conversion prints 256 significant digits; beyond them the value is as rounded there.
constexpr size_t CONVERSION_DIGITS = 256;

// denorm_min is 2^-1074, about 4.94e-324, so its expansion ends exactly 1074 places after the
// point, and its first non-zero digit is the 324th.
TEST(ExactReference, ExpandsKnownValues) {
    const Decimal tenth = exact_reference::expand(0.1);
    EXPECT_EQ(tenth.int_digits, "");
    EXPECT_EQ(tenth.frac_digits, "1000000000000000055511151231257827021181583404541015625");
    const Decimal big = exact_reference::expand(std::ldexp(1.0, 70));
    EXPECT_EQ(big.int_digits, "1180591620717411303424");
    EXPECT_EQ(big.frac_digits, "");
    const Decimal tiny = exact_reference::expand(-std::numeric_limits<double>::denorm_min());
    EXPECT_TRUE(tiny.negative);
    EXPECT_EQ(tiny.frac_digits.size(), 1074u);
    EXPECT_EQ(tiny.frac_digits.substr(323, 20), "49406564584124654417");
    // -0.0 sets both zero and negative, which field needs in order to write "-0".
    EXPECT_TRUE(exact_reference::expand(-0.0).zero);
    EXPECT_TRUE(exact_reference::expand(-0.0).negative);
}

TEST(ExactReference, RoundsSignificantDigitsHalfToEven) {
    Decimal d;
    d.int_digits = "125";
    EXPECT_EQ(exact_reference::round_significant(d, 2).int_digits, "120");
    d.int_digits = "135";
    EXPECT_EQ(exact_reference::round_significant(d, 2).int_digits, "140");
    d.int_digits = "125";
    d.frac_digits = "001";
    // With "001" after the 5 the dropped part is above the half, so 125.001 rounds up to 130
    // whatever the parity.
    EXPECT_EQ(exact_reference::round_significant(d, 2).int_digits, "130");
    // For 0.0999 to two digits, counting starts at the first 9 and 0.099|9 rounds up to 0.100;
    // stripping the trailing zeros leaves the fraction "1".
    d.int_digits = "";
    d.frac_digits = "0999";
    const Decimal r = exact_reference::round_significant(d, 2);
    EXPECT_EQ(r.int_digits, "");
    EXPECT_EQ(r.frac_digits, "1");
    d.int_digits = "99";
    d.frac_digits = "5";
    // For 99.5, 99 is odd, so it rounds up; the carry runs off the front and the integer part
    // grows to "100".
    EXPECT_EQ(exact_reference::round_significant(d, 2).int_digits, "100");
}

TEST(ExactReference, AgreesWithTheWorkedExamples) {
    struct Row { int mask; double value; const char* expected; };
    // Each row is a MASKS index, a value and the field expected for it.
    const Row rows[] = {
        {0, 0.125, "+0.13"}, {0, -0.004, "-0.00"}, {1, -0.5, "-.500"}, {1, -1.5, "%-1.500"},
        {9, 999.996, "%1000.00"}, {4, 0, " 0"}, {1, -0.0, "%-0.000"}, {5, -7.5, "- 7.50"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(exact_reference::field(exact_reference::expand(r.value), MASKS[r.mask]), r.expected);
    }
}

// Holds a value as a whole digit string times ten to the exponent: 1.5 becomes "15" followed by
// 254 zeros, with exponent -255.
struct Conversion {
    std::string digits;
    bool negative = false;
    int32_t exponent = 0;
};

Conversion convert(double v) {
    char buf[320];
    // "% .255E" writes a space or minus, one digit, the point, 255 more digits and the exponent,
    // which makes 256 significant digits; 320 bytes hold that with room for a three-digit
    // exponent.
    std::snprintf(buf, sizeof buf, "% .255E", v);
    Conversion c;
    c.negative = buf[0] == '-';
    const char* p = buf + 1;
    for (; *p != 'E'; ++p) {
        if (*p >= '0' && *p <= '9') c.digits += *p;
    }
    // The digits are read as a whole number, so 255 is taken off the printed exponent for the
    // places after the point.
    c.exponent = std::atoi(p + 1) - 255;
    return c;
}

// k chooses among six kinds out of 100: 15 raw bit patterns, 35 in the masks' range, 25 near a
// tie, 10 whole numbers or zeros, 10 widened floats and 5 far larger values.
double random_value(std::mt19937_64& rng) {
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double sign = (rng() & 1) ? -1.0 : 1.0;
    const int k = kind(rng);
    // Raw bits carry their own sign; a non-finite pattern is drawn again.
    if (k < 15) {  // any finite double, every magnitude alike
        for (;;) {
            const uint64_t bits = rng();
            double v;
            std::memcpy(&v, &bits, sizeof v);
            if (std::isfinite(v)) return v;
        }
    }
    if (k < 50) {  // the magnitudes the masks are made for
        const int decade = std::uniform_int_distribution<int>(-7, 6)(rng);
        return sign * unit(rng) * std::pow(10.0, decade);
    }
    if (k < 75) {  // a few ulps around a rounding half of some mask
        const int m = std::uniform_int_distribution<int>(0, 5)(rng);
        const double j = static_cast<double>(std::uniform_int_distribution<int>(0, 1000000)(rng));
        // (j + 0.5) / 10^m lies on a tie at m decimals; up to three nextafter steps, up or toward
        // zero, move it just past either side.
        double v = (j + 0.5) / std::pow(10.0, m);
        for (int steps = std::uniform_int_distribution<int>(-3, 3)(rng); steps != 0; steps += steps > 0 ? -1 : 1) {
            v = std::nextafter(v, steps > 0 ? INFINITY : 0.0);
        }
        return sign * v;
    }
    if (k < 85) {  // whole numbers and zeros
        const int which = std::uniform_int_distribution<int>(0, 9)(rng);
        if (which == 0) return sign * 0.0;
        if (which < 5) return sign * std::uniform_int_distribution<int>(0, 20000)(rng);
        // The value is at most 2^53 - 1, so the whole number is exactly a double.
        return sign * static_cast<double>(rng() >> 11);
    }
    if (k < 95) {  // singles widened
        for (;;) {
            const uint32_t bits = static_cast<uint32_t>(rng());
            float f;
            std::memcpy(&f, &bits, sizeof f);
            if (std::isfinite(f)) return f;
        }
    }
    // far beyond the masks
    const int decade = std::uniform_int_distribution<int>(7, 308)(rng);
    return sign * unit(rng) * std::pow(10.0, decade);
}

long value_count() {
    const char* env = std::getenv("ORVANE_TEXT_RANDOM_COUNT");
    // The environment can set another count; text with no leading number gives 0, and then no
    // values are drawn.
    if (env != nullptr && *env != '\0') return std::strtol(env, nullptr, 10);
    return 1000000;
}

std::string describe(double v) {
    char buf[64];
    // %.17g gives back the same double when it is read, and %a shows its bits exactly.
    std::snprintf(buf, sizeof buf, "%.17g (%a)", v, v);
    return buf;
}

TEST(PrintUsingReference, RandomDoublesAllMasks) {
    // A fixed seed draws the same values on each run, so a failure can be run again.
    std::mt19937_64 rng(20261212);
    const long count = value_count();
    int failures = 0;
    for (long i = 0; i < count && failures < 20; ++i) {
        const double v = random_value(rng);
        const Conversion c = convert(v);
        // format sees only the conversion's 256 digits, so the exact value is first rounded to 256
        // digits, ties to even, before field lays it out.
        const Decimal exact =
            exact_reference::round_significant(exact_reference::expand(v), CONVERSION_DIGITS);
        // Every 64th value also checks format_double against format on the digits, and
        // format_single against format_double on the float widened to a double.
        const bool check_front_end = (i % 64) == 0;
        for (const Mask& mask : MASKS) {
            std::string got;
            ASSERT_EQ(host::print_using::format(mask.text, 0, got, c.digits, c.negative, c.exponent), 0);
            const std::string expected = exact_reference::field(exact, mask);
            if (got != expected) {
                ++failures;
                ADD_FAILURE() << "mask " << mask.text << " value " << describe(v) << ": got \"" << got
                              << "\", reference \"" << expected << "\"";
            }
            if (check_front_end) {
                std::string direct;
                ASSERT_EQ(host::print_using::format_double(mask.text, v, direct), 0);
                EXPECT_EQ(direct, got) << describe(v);
                float f = static_cast<float>(v);
                // A double beyond the float range becomes an infinity, which format_single refuses
                // with 5.
                if (std::isfinite(f)) {
                    std::string single, widened;
                    ASSERT_EQ(host::print_using::format_single(mask.text, f, single), 0);
                    ASSERT_EQ(host::print_using::format_double(mask.text, static_cast<double>(f), widened), 0);
                    EXPECT_EQ(single, widened);
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(PrintUsingReference, IntegersAgreeWithTheirDoubles) {
    // Whole numbers below 2^53 are doubles exactly, so both front ends must agree.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // A shift of 11 to 60 bits keeps the magnitude below 2^53 and spreads the values over many
        // sizes.
        const int64_t n = static_cast<int64_t>(rng() >> (11 + rng() % 50)) * ((rng() & 1) ? -1 : 1);
        for (const Mask& mask : MASKS) {
            std::string a, b;
            ASSERT_EQ(host::print_using::format_integer(mask.text, n, a), 0);
            ASSERT_EQ(host::print_using::format_double(mask.text, static_cast<double>(n), b), 0);
            ASSERT_EQ(a, b) << mask.text << " " << n;
        }
    }
}

}  // namespace
