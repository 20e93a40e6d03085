// Average gain, loss temperature, noise temperatures, G/T and the derived row columns.
#include "calculator/noise_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "calculator/gain_field.h"
#include "calculator/integration.h"

namespace {

constexpr double PI = 3.141592653589793;

// The trapezoid sum of sin over 0..90 degrees, times the step: (h/2) cot(h/2).
double hemisphere_factor() {
    const long double h = 3.141592653589793L / 180;
    return static_cast<double>((h / 2) / std::tan(h / 2));
}

TEST(Lossless, ComparesTheSingleRoundedAverageGain) {
    struct Case {
        double avg;
        bool lossless;
    };
    const double boundary = 0.9990000426769256591796875;  // half-way between 0.999f and the next single
    const Case cases[] = {
        {0.999, false},
        {0.99900004, false},
        {0.9990000427, true},
        {boundary, true},  // the tie rounds to the even single above 0.999f
        {std::nextafter(boundary, 0.0), false},
        {static_cast<double>(0.999f), false},
        {1.0, true},
        {0.99997, true},
        {0.5, false},
        {0.0, false},
        {-1.0, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(calc::is_lossless(c.avg), c.lossless) << std::hexfloat << c.avg;
}

TEST(LossTemperature, FromTheAverageGain) {
    struct Case {
        double avg, t_loss, tolerance;
    };
    const Case cases[] = {
        {1.0, 0.0, 0.0},
        {0.5, 290.0, 0.0},                       // (2 - 1) * 290
        {0.25, 870.0, 0.0},                      // (4 - 1) * 290
        {0.999, 290.0 / 999, 1e-13},             // about 0.29 K: lossy at the boundary
        {0.99900004, 0.290278667056, 1e-11},
        {2.0, -145.0, 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(calc::loss_temperature(c.avg), c.t_loss, c.tolerance) << c.avg;
}

TEST(AverageGain, SumOfTheTwoSinglesOverFourPi) {
    EXPECT_EQ(calc::average_gain(0.0f, 0.0f), 0.0);
    // float(2 pi) lies 1.7484556e-7 above 2 pi.
    EXPECT_NEAR(calc::average_gain(static_cast<float>(2 * PI), static_cast<float>(2 * PI)), 1 + 2.78275e-8, 1e-13);
    EXPECT_NEAR(calc::average_gain(1.0f, 0.5f), 1.5 / (4 * PI), 1e-16);
}

TEST(Decibels, TenLogTen) {
    const double ln10 = std::log(10.0);
    EXPECT_NEAR(calc::decibels(std::log(0.5), ln10), -3.0102999566398120, 1e-14);
    EXPECT_NEAR(calc::decibels(std::log(100.0), ln10), 20.0, 1e-14);
    EXPECT_EQ(calc::decibels(0.0, ln10), 0.0);
}

TEST(NoiseTemperatures, WeightedMeanThenLosses) {
    struct Case {
        double sky, earth;
        float t_sky, t_earth;
        double avg;
        double t_pattern, t_total;
    };
    const Case cases[] = {
        // (1 * 10 + 3 * 50) / 4 = 40; lossy 0.5: (40 - 290) * 0.5 + 290 = 165.
        {1, 3, 10, 50, 0.5, 40, 165},
        {1, 3, 10, 50, 1.0, 40, 40},      // lossless: T_total = T_pattern
        {2, 2, 50, 290, 0.5, 170, 230},
        {5, 0, 77, 1000, 0.25, 77, 236.75},
        {1, 1, 0, 0, 0.5, 0, 145},        // both temperatures 0: 290 * (1 - avg)
        {1, 1, 0, 0, 0.999, 0, 290 - 0.999 * 290},
    };
    for (const auto& c : cases) {
        const auto t = calc::noise_temperatures(c.sky, c.earth, c.t_sky, c.t_earth, c.avg);
        EXPECT_NEAR(t.t_pattern, c.t_pattern, 1e-12) << c.sky << " " << c.earth;
        EXPECT_NEAR(t.t_total, c.t_total, 1e-12) << c.sky << " " << c.earth;
    }
}

TEST(NoiseTemperatures, EqualTemperaturesGiveThatTemperature) {
    for (float t : {0.5f, 50.0f, 290.0f, 9999.99f}) {
        for (auto [sky, earth] : {std::pair{6.2830258, 6.2830258}, {0.001, 12.0}, {7.3, 1e-9}, {3.1, 2.9}}) {
            const auto r = calc::noise_temperatures(sky, earth, t, t, 1.0);
            EXPECT_NEAR(r.t_pattern, t, t * 4e-16) << sky << " " << earth;
            EXPECT_EQ(r.t_total, r.t_pattern);
        }
    }
}

// n = Y * T_earth + p is one extended expression: with p = 1, Y = 2^-53 and
// T_earth = 1 + 2^-23 it is 1 + 2^-53 + 2^-76, which rounds to 64 bits as the tie
// 1 + 2^-53 and then to the even double 1. The denominator Y + X = 1 + 2^-53 stays
// extended, so T_pattern = 1 / (1 + 2^-53) = 1 - 2^-53. In plain double arithmetic
// n would be 1 + 2^-52 and the denominator 1: T_pattern = 1 + 2^-52.
TEST(NoiseTemperatures, ExtendedStepsChangeTheDoubleResult) {
    const double y = std::ldexp(1.0, -53);
    const float t_earth = 1.0f + std::ldexp(1.0f, -23);
    const auto t = calc::noise_temperatures(1.0, y, 1.0f, t_earth, 1.0);
    EXPECT_EQ(t.t_pattern, 1.0 - std::ldexp(1.0, -53));
    volatile double n = y * t_earth + 1.0;
    volatile double plain = n / (y + 1.0);
    EXPECT_EQ(plain, 1.0 + std::ldexp(1.0, -52));
}

TEST(GOverT, MaxGainMinusTotalTemperatureInDecibels) {
    const double ln10 = std::log(10.0);
    EXPECT_NEAR(calc::g_over_t(10.0f, std::log(100.0), ln10), -10.0, 1e-13);
    EXPECT_NEAR(calc::g_over_t(0.0f, std::log(170.0), ln10), -22.304489213782739, 1e-12);
    EXPECT_NEAR(calc::g_over_t(12.5f, std::log(1.0), ln10), 12.5, 0.0);
}

TEST(ZoneColumns, TotalLocalAverageGainAndItsShare) {
    // 2 pi + 2 pi is 4 pi exactly, so LAG is exactly 1.
    const auto c = calc::zone_columns(2 * PI, 2 * PI, 0.5);
    EXPECT_EQ(c.total_zone, 4 * PI);
    EXPECT_EQ(c.local_avg_gain, 1.0);
    EXPECT_EQ(c.lag_percent, 200.0);
    const auto d = calc::zone_columns(PI, 0.0, 0.25);
    EXPECT_EQ(d.local_avg_gain, 0.25);
    EXPECT_EQ(d.lag_percent, 100.0);
}

// The whole chain on constant patterns: integrand grid, alpha 0 zones, the average
// gain from their singles, then every alpha's temperatures with T_sky 50, T_earth 290.
class ConstantPattern : public ::testing::TestWithParam<double> {};

struct ChainResult {
    double avg, avg_dbi, t_loss;
    std::vector<calc::NoiseTemperatures> rows;
    std::vector<double> g_over_t;
};

ChainResult run_chain(double dbi) {
    std::vector<double> grid(calc::GRID_ELEMENTS, 0.0);
    for (int phi = 0; phi <= 360; ++phi)
        for (int16_t theta = 0; theta <= 180; ++theta)
            grid[calc::grid_index(phi, theta)] = calc::integrand_element(dbi, theta);
    std::array<double, calc::ROW_INTEGRAL_ELEMENTS> rows{};
    const auto z0 = calc::zone_integrals(grid.data(), rows.data(), 0);
    ChainResult r;
    r.avg = calc::average_gain(static_cast<float>(z0.sky), static_cast<float>(z0.earth));
    const double ln10 = std::log(10.0);
    r.avg_dbi = calc::decibels(std::log(r.avg), ln10);
    r.t_loss = calc::is_lossless(r.avg) ? 0.0 : calc::loss_temperature(r.avg);
    for (int16_t alpha = 0; alpha <= 90; ++alpha) {
        const auto z = calc::zone_integrals(grid.data(), rows.data(), alpha);
        const auto t = calc::noise_temperatures(z.sky, z.earth, 50.0f, 290.0f, r.avg);
        r.rows.push_back(t);
        r.g_over_t.push_back(calc::g_over_t(static_cast<float>(dbi), std::log(t.t_total), ln10));
    }
    return r;
}

TEST(ConstantPatternChain, ZeroDbi) {
    const auto r = run_chain(0.0);
    EXPECT_NEAR(r.avg, hemisphere_factor(), 1e-7);
    EXPECT_NEAR(r.avg, 0.99997, 5e-6);
    EXPECT_NEAR(r.avg_dbi, -0.00011, 5e-6);
    EXPECT_TRUE(calc::is_lossless(r.avg));
    EXPECT_EQ(r.t_loss, 0.0);
    for (size_t alpha = 0; alpha < r.rows.size(); ++alpha) {
        EXPECT_NEAR(r.rows[alpha].t_pattern, 170.0, 1e-9) << alpha;
        EXPECT_EQ(r.rows[alpha].t_total, r.rows[alpha].t_pattern) << alpha;
        EXPECT_NEAR(r.g_over_t[alpha], -22.304, 5e-4) << alpha;
    }
}

TEST(ConstantPatternChain, MinusThreeDbi) {
    const auto r = run_chain(-3.0);
    const double avg = 0.50118723362727229 * hemisphere_factor();  // 10^-0.3 (h/2) cot(h/2)
    EXPECT_NEAR(r.avg, avg, 1e-7);
    EXPECT_NEAR(r.avg, 0.50117, 5e-6);
    EXPECT_NEAR(r.avg_dbi, -3.00011, 5e-6);
    EXPECT_FALSE(calc::is_lossless(r.avg));
    EXPECT_NEAR(r.t_loss, (1 / avg - 1) * 290, 1e-4);
    EXPECT_NEAR(r.t_loss, 288.64, 5e-3);
    for (size_t alpha = 0; alpha < r.rows.size(); ++alpha) {
        EXPECT_NEAR(r.rows[alpha].t_pattern, 170.0, 1e-9) << alpha;
        EXPECT_NEAR(r.rows[alpha].t_total, 290 - 120 * avg, 1e-5) << alpha;
        EXPECT_NEAR(r.rows[alpha].t_total, 229.86, 5e-3) << alpha;
        // T_total is avg * (T_pattern + T_loss) for a lossy antenna.
        EXPECT_NEAR(r.rows[alpha].t_total, r.avg * (170.0 + r.t_loss), 1e-9) << alpha;
        EXPECT_NEAR(r.g_over_t[alpha], -26.615, 5e-4) << alpha;
    }
}

}  // namespace
