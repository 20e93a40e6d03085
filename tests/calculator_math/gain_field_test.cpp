// The gain field's decimal-comma repair and the integrand element.
#include "calculator/gain_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(RepairDecimalComma, CommaAtFiveOrEightBecomesAPoint) {
    struct Case {
        const char* field;
        const char* repaired;
    };
    const Case cases[] = {
        // The examples users meet in comma exports.
        {"    -12,34", "    -12.34"},  // full-width field, comma at 8
        {"-999,99", "-999.99"},        // a line that ends at column 32: comma at 5
        {"  12,3456 ", "  12.6 "},     // comma at 5: the last two characters follow the point
        {"   -1,5   ", "   -1,5   "},  // comma at 6: unchanged, the reader stops at it
        // No comma, or a comma elsewhere.
        {"     12.34", "     12.34"},
        {"", ""},
        {"1,23", "1,23"},
        {"   12345,6", "   12345,6"},  // comma at 9
        {",", ","},
        // Only the first comma is looked at.
        {"12,4,6,8,0", "12,4,6,8,0"},      // first at 3, a later one at 5
        {"   1234,5,", "   1234.5,"},      // first at 8; the kept tail holds the second
        {"1234,", "1234.4,"},              // the last two characters of a 5-character field
        {"abcdefg,", "abcdefg.g,"},
        {"    ,     ", "    .  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calc::repair_decimal_comma(c.field), c.repaired) << '"' << c.field << '"';
    }
}

// (pi/180)^2 with pi the double 3.141592653589793, by hand to 20 digits.
constexpr double DEG2 = 3.0461741978670859935e-4;

TEST(IntegrandElement, KnownDirections) {
    struct Case {
        double gain;
        int16_t theta;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {0.0, 90, DEG2, 1e-19},                     // sin 90 deg = 1: the area factor alone
        {10.0, 90, 10 * DEG2, 1e-18},
        {20.0, 90, 100 * DEG2, 1e-17},
        {-10.0, 90, 0.1 * DEG2, 1e-20},
        {-3.0, 90, 0.50118723362727229 * DEG2, 1e-19},   // 10^-0.3
        {0.0, 30, 0.5 * DEG2, 1e-19},
        {0.0, 150, 0.5 * DEG2, 1e-19},
        {3.0, 60, 1.9952623149688795 * 0.86602540378443865 * DEG2, 1e-18},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(calc::integrand_element(c.gain, c.theta), c.expected, c.tolerance)
            << c.gain << " dBi, theta " << c.theta;
    }
}

TEST(IntegrandElement, PolesOfTheSphere) {
    // The zenith line carries no weight; the nadir keeps the sine of the double pi.
    for (double gain : {-1000.0, -3.0, 0.0, 12.5, 40.0}) {
        EXPECT_EQ(calc::integrand_element(gain, 0), 0.0) << gain;
        const double nadir = calc::integrand_element(gain, 180);
        EXPECT_GT(nadir, 0.0) << gain;
    }
    // sin(3.141592653589793) = 1.2246467991473532e-16.
    EXPECT_NEAR(calc::integrand_element(0.0, 180), 1.2246467991473532e-16 * DEG2, 1e-33);
    EXPECT_NEAR(calc::integrand_element(0.0, 90), 3.04617e-4, 5e-10);
}

// The formula as written, evaluated afresh for every call.
double element_by_formula(double gain, int16_t theta) {
    const long double pi = 3.141592653589793;
    const long double p = powl(10.0L, static_cast<long double>(gain) / 10.0L);
    const double s = std::sin(static_cast<double>(pi / 180.0L * theta));
    return static_cast<double>((p * s) * powl(pi / 180.0L, 2.0L));
}

TEST(IntegrandElement, RepeatedAndCollidingGainsGiveTheFormulasBits) {
    // More distinct gains than any memo slot count, visited twice in different orders,
    // with many repeats in between, as in a real table.
    std::vector<double> gains;
    for (int i = -60000; i <= 30000; i += 7) gains.push_back(i / 1000.0);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < gains.size(); ++i) {
            const double g = pass == 0 ? gains[i] : gains[gains.size() - 1 - i];
            const auto theta = static_cast<int16_t>(i % 181);
            ASSERT_EQ(calc::integrand_element(g, theta), element_by_formula(g, theta)) << g << " " << theta;
            ASSERT_EQ(calc::integrand_element(g, 90), element_by_formula(g, 90)) << g;
        }
    }
    EXPECT_EQ(calc::integrand_element(-0.0, 90), calc::integrand_element(0.0, 90));
}

TEST(IntegrandElement, OddInputsGiveNumbersNotCrashes) {
    EXPECT_TRUE(std::isnan(calc::integrand_element(std::nan(""), 90)));
    EXPECT_EQ(calc::integrand_element(-1e6, 90), 0.0);  // underflows to zero
    EXPECT_TRUE(std::isinf(calc::integrand_element(1e6, 90)));
}

}  // namespace
