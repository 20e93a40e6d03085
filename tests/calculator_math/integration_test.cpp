// The trapezoidal double integral and the zone integrals of the noise-sphere rotation.
#include "calculator/integration.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "calculator/gain_field.h"

namespace {

using Grid = std::vector<double>;

Grid grid_of(const std::function<double(int phi, int theta)>& f) {
    Grid g(calc::GRID_ELEMENTS, 0.0);
    for (int phi = 0; phi <= 360; ++phi)
        for (int theta = 0; theta <= 180; ++theta) g[calc::grid_index(phi, theta)] = f(phi, theta);
    return g;
}

// The integrand grid of a gain pattern in dBi, as the table reader builds it.
Grid integrand_of(const std::function<double(int phi, int theta)>& gain_dbi) {
    return grid_of([&](int phi, int theta) {
        return calc::integrand_element(gain_dbi(phi, theta), static_cast<int16_t>(theta));
    });
}

// A beam tilted towards azimuth 30, elevation 20 on a -20 dBi floor: no symmetry to
// hide a misplaced rectangle.
double tilted_beam_dbi(int phi, int theta) {
    constexpr double d = 3.14159265358979323846 / 180;
    const double el = (90 - theta) * d, az = phi * d;
    const double bx = std::cos(20 * d) * std::cos(30 * d), by = std::cos(20 * d) * std::sin(30 * d),
                 bz = std::sin(20 * d);
    const double c = std::cos(el) * std::cos(az) * bx + std::cos(el) * std::sin(az) * by + std::sin(el) * bz;
    return 10 * std::log10(std::max(0.01, 8 * std::pow(std::max(c, 0.0), 6)));
}

struct Scratch {
    std::array<double, calc::ROW_INTEGRAL_ELEMENTS> rows{};
};

double integral(const Grid& g, int pf, int pl, int tf, int tl) {
    Scratch s;
    return calc::trapezoid_integral(g.data(), s.rows.data(), static_cast<int16_t>(pf), static_cast<int16_t>(pl),
                                    static_cast<int16_t>(tf), static_cast<int16_t>(tl));
}

calc::ZonePair zones(const Grid& g, int alpha) {
    Scratch s;
    return calc::zone_integrals(g.data(), s.rows.data(), static_cast<int16_t>(alpha));
}

TEST(GridIndex, MatchesTheTableLayout) {
    EXPECT_EQ(calc::grid_index(0, 0), 1);
    EXPECT_EQ(calc::grid_index(0, 90), 91);
    EXPECT_EQ(calc::grid_index(1, 0), 182);
    EXPECT_EQ(calc::grid_index(360, 180), 65341);
}

// f = 1000 phi + theta is linear, so the trapezoid rule is exact for it: the integral
// over a rectangle of lines is its area (in grid steps) times the value at its centre;
// a single line counts with full weight.
TEST(TrapezoidIntegral, ExactOnALinearGrid) {
    const Grid g = grid_of([](int phi, int theta) { return 1000.0 * phi + theta; });
    struct Case {
        int pf, pl, tf, tl;
        double expected;
    };
    const Case cases[] = {
        {10, 10, 5, 5, 10005},                   // one element
        {0, 0, 0, 0, 0},
        {360, 360, 180, 180, 360180},
        {10, 10, 5, 6, 10005.5},                 // two theta lines, no interior
        {10, 11, 5, 5, 10505},                   // two phi lines, no interior
        {10, 11, 5, 6, 10505.5},                 // 1 x 1 step
        {0, 2, 0, 2, 4 * (1000 + 1)},            // 2 x 2 steps, centre (1, 1)
        {3, 7, 10, 20, 4 * 10 * (5000 + 15)},
        {7, 7, 10, 20, 10 * (7000 + 15)},        // a single phi line: full weight
        {3, 7, 12, 12, 4 * (5000 + 12)},         // a single theta line
        {0, 360, 0, 180, 360.0 * 180 * (180000 + 90)},
        {90, 270, 0, 90, 180.0 * 90 * (180000 + 45)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(integral(g, c.pf, c.pl, c.tf, c.tl), c.expected)
            << "phi " << c.pf << ".." << c.pl << ", theta " << c.tf << ".." << c.tl;
    }
}

TEST(TrapezoidIntegral, RangesOutsideTheGridReadNothing) {
    const Grid g = grid_of([](int, int) { return 1.0; });
    EXPECT_EQ(integral(g, 0, 361, 0, 180), 0.0);
    EXPECT_EQ(integral(g, -1, 10, 0, 180), 0.0);
    EXPECT_EQ(integral(g, 0, 10, 0, 181), 0.0);
    EXPECT_EQ(integral(g, 0, 10, -5, 10), 0.0);
    EXPECT_EQ(zones(g, 91).sky, 0.0);
    EXPECT_EQ(zones(g, -1).earth, 0.0);
}

// Each running sum is an extended addition rounded to double when stored. Near a
// double half-way point that differs from a double addition: the extended sum drops
// the bits below 64, lands exactly on the tie, and the tie goes to even.
TEST(TrapezoidIntegral, SumsRoundThroughExtendedPrecision) {
    const double e53 = std::ldexp(1.0, -53);

    // Column: interior 1, then + (2^-52 + 2^-104) / 2 = 2^-53 + 2^-105.
    // Extended: 1 + 2^-53 exactly (a tie), stored as 1. Plain double: 1 + 2^-52.
    Grid g(calc::GRID_ELEMENTS, 0.0);
    g[calc::grid_index(0, 1)] = 1.0;
    g[calc::grid_index(0, 0)] = std::ldexp(1.0, -52) + std::ldexp(1.0, -104);
    EXPECT_EQ(integral(g, 0, 0, 0, 2), 1.0);
    {
        volatile double half = g[calc::grid_index(0, 0)] / 2;
        volatile double plain = 1.0 + half;
        EXPECT_EQ(plain, 1.0 + 2 * e53) << "the plain double sum goes the other way";
    }

    // The same tie inside the column: interior 1, then 2^-53 + 2^-105.
    Grid inner(calc::GRID_ELEMENTS, 0.0);
    inner[calc::grid_index(0, 1)] = 1.0;
    inner[calc::grid_index(0, 2)] = e53 + std::ldexp(1.0, -105);
    EXPECT_EQ(integral(inner, 0, 0, 0, 3), 1.0);
    // ... and between the rows: interior rows 1 and 2^-53 + 2^-105 (single theta line).
    Grid across(calc::GRID_ELEMENTS, 0.0);
    across[calc::grid_index(1, 5)] = 1.0;
    across[calc::grid_index(2, 5)] = e53 + std::ldexp(1.0, -105);
    EXPECT_EQ(integral(across, 0, 3, 5, 5), 1.0);

    // The same column on eight phi lines, so columns are also summed side by side:
    // six interior rows of 1 and two end rows of 1 at half weight.
    Grid wide(calc::GRID_ELEMENTS, 0.0);
    for (int phi = 0; phi <= 7; ++phi) {
        wide[calc::grid_index(phi, 1)] = 1.0;
        wide[calc::grid_index(phi, 0)] = g[calc::grid_index(0, 0)];
    }
    EXPECT_EQ(integral(wide, 0, 7, 0, 2), 7.0);

    // The two end halves of a column are two roundings: 1 + 2^-53 + 2^-53 stays 1,
    // where one rounding of their sum would give 1 + 2^-52.
    Grid h(calc::GRID_ELEMENTS, 0.0);
    h[calc::grid_index(0, 1)] = 1.0;
    h[calc::grid_index(0, 0)] = 2 * e53;
    h[calc::grid_index(0, 2)] = 2 * e53;
    EXPECT_EQ(integral(h, 0, 0, 0, 2), 1.0);

    // The end rows: T + (first + last) / 2 in one extended expression.
    // T = 2^-54, first 1, last 2^-60: 0.5 + 2^-54 + 2^-61 lies above the tie: 0.5 + 2^-53.
    // Rounding (first + last) to double first, or adding the halves one by one,
    // gives 0.5 + 2^-54, a tie, and 0.5.
    Grid r(calc::GRID_ELEMENTS, 0.0);
    r[calc::grid_index(0, 7)] = 1.0;
    r[calc::grid_index(1, 7)] = std::ldexp(1.0, -54);
    r[calc::grid_index(2, 7)] = std::ldexp(1.0, -60);
    EXPECT_EQ(integral(r, 0, 2, 7, 7), 0.5 + e53);
    {
        volatile double ends = 1.0 + std::ldexp(1.0, -60);
        volatile double plain = std::ldexp(1.0, -54) + ends / 2;
        EXPECT_EQ(plain, 0.5);
    }
}

// The algorithm written out plainly, one column after the other, to hold the fast
// version to the same bits on a real pattern.
double reference_trapezoid(const Grid& g, int pf, int pl, int tf, int tl) {
    std::array<double, calc::ROW_INTEGRAL_ELEMENTS> rows{};
    for (int phi = pf; phi <= pl; ++phi) {
        double s = 0;
        for (int theta = tf + 1; theta <= tl - 1; ++theta)
            s = static_cast<double>(static_cast<long double>(s) + g[calc::grid_index(phi, theta)]);
        s = static_cast<double>(static_cast<long double>(s) + static_cast<long double>(g[calc::grid_index(phi, tf)]) / 2);
        s = static_cast<double>(static_cast<long double>(s) + static_cast<long double>(g[calc::grid_index(phi, tl)]) / 2);
        rows[phi] = s;
    }
    double t = 0;
    for (int phi = pf + 1; phi <= pl - 1; ++phi) t = static_cast<double>(static_cast<long double>(t) + rows[phi]);
    return static_cast<double>(static_cast<long double>(t) + (static_cast<long double>(rows[pf]) + rows[pl]) / 2);
}

TEST(TrapezoidIntegral, SameBitsAsThePlainAlgorithm) {
    const Grid g = integrand_of(tilted_beam_dbi);
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < 400; ++i) {
        int pf = next(361), pl = next(361), tf = next(181), tl = next(181);
        if (pf > pl) std::swap(pf, pl);
        if (tf > tl) std::swap(tf, tl);
        EXPECT_EQ(integral(g, pf, pl, tf, tl), reference_trapezoid(g, pf, pl, tf, tl))
            << pf << ".." << pl << " x " << tf << ".." << tl;
    }
}

TEST(ZoneIntegrals, SkyAndEarthSumTheirThreeRectanglesOnceRounded) {
    // One value inside each rectangle at alpha 0: s1 at phi 45, s2 at phi 315, s3 at
    // phi 180, all on theta 45; e1, e2, e3 the same on theta 135.
    // (1 + 2^-53) + 2^-60 in extended is above the tie: 1 + 2^-52. In double
    // arithmetic the first sum is a tie and ends at 1.
    Grid g(calc::GRID_ELEMENTS, 0.0);
    const double v[3] = {1.0, std::ldexp(1.0, -53), std::ldexp(1.0, -60)};
    const int phis[3] = {45, 315, 180};
    for (int i = 0; i < 3; ++i) {
        g[calc::grid_index(phis[i], 45)] = v[i];
        g[calc::grid_index(phis[i], 135)] = 4 * v[i];
    }
    const auto z = zones(g, 0);
    EXPECT_EQ(z.sky, 1.0 + std::ldexp(1.0, -52));
    EXPECT_EQ(z.earth, 4.0 + std::ldexp(1.0, -50));
}

// With every element 1, a rectangle of a by b steps gives a * b, and sky and earth
// are each 180 * 90 + 180 * 90 = 32,400 for alpha 0..89: the whole sphere, 360 * 180.
// At alpha 90 the rear sky is the theta 0 line (180 steps of phi, full weight) and
// the front earth the theta 180 line over phi 0..90 and 270..360 (90 + 90): the
// sphere plus 360, that is 65,160.
TEST(ZoneIntegrals, UnitGridGivesTheSphereForEveryAlpha) {
    const Grid g = grid_of([](int, int) { return 1.0; });
    for (int alpha = 0; alpha <= 89; ++alpha) {
        const auto z = zones(g, alpha);
        EXPECT_EQ(z.sky, 32400.0) << alpha;
        EXPECT_EQ(z.earth, 32400.0) << alpha;
        EXPECT_EQ(z.sky + z.earth, 64800.0) << alpha;
    }
    const auto z90 = zones(g, 90);
    EXPECT_EQ(z90.sky, 2 * 90.0 * 180 + 180);     // front half whole, rear theta 0 line
    EXPECT_EQ(z90.earth, 90.0 + 90 + 180.0 * 180);  // front theta 180 line, rear half whole
    EXPECT_EQ(z90.sky + z90.earth, 65160.0);
}

TEST(ZoneIntegrals, SkyPlusEarthIsTheWholeSphereForAlphaBelow90) {
    const Grid g = integrand_of(tilted_beam_dbi);
    const double sphere = integral(g, 0, 360, 0, 180);
    for (int alpha = 0; alpha <= 89; ++alpha) {
        const auto z = zones(g, alpha);
        EXPECT_NEAR(z.sky + z.earth, sphere, sphere * 1e-14) << alpha;
    }
    // The beam looks up, and tilting first brings more of its front lobe into the sky.
    EXPECT_GT(zones(g, 0).sky, 2 * zones(g, 0).earth);
    EXPECT_GT(zones(g, 20).sky, zones(g, 0).sky);
    // Alpha 90 adds the theta 180 line of the front half once more (its elements are
    // tiny, the sine of the double pi): invisible at these precisions.
    const auto z90 = zones(g, 90);
    EXPECT_NEAR(z90.sky + z90.earth, sphere, sphere * 1e-14);
}

// An isotropic 0 dBi pattern: the alpha 0 sky is 2 pi times the trapezoid sum of
// sin over 0..90 degrees, which is (h/2) cot(h/2) for the step h = pi/180.
TEST(ZoneIntegrals, IsotropicHemispheresInClosedForm) {
    const Grid g = integrand_of([](int, int) { return 0.0; });
    const long double h = 3.141592653589793L / 180;
    const long double hemisphere = 2 * 3.141592653589793L * (h / 2) / std::tan(h / 2);
    const auto z = zones(g, 0);
    EXPECT_NEAR(z.sky, static_cast<double>(hemisphere), 1e-13);
    EXPECT_NEAR(z.earth, static_cast<double>(hemisphere), 1e-13);
    EXPECT_NEAR(z.sky, 6.2830258, 5e-8);
    // Same gain everywhere: equal zones for every alpha, up to rounding.
    for (int alpha : {1, 17, 45, 89, 90}) {
        const auto za = zones(g, alpha);
        EXPECT_NEAR(za.sky, za.earth, 1e-13) << alpha;
    }
}

// A pattern that is 0 dBi above the horizon and nothing (-1000 dBi) below: at
// alpha 0 the earth holds only the half-weight horizon line.
TEST(ZoneIntegrals, UpperHemisphereOnlyAtAlphaZero) {
    const Grid g = integrand_of([](int, int theta) { return theta <= 90 ? 0.0 : -1000.0; });
    const auto z = zones(g, 0);
    const long double h = 3.141592653589793L / 180;
    // Horizon line: sin 90 = 1 per element, 360 steps of phi at half weight.
    const long double horizon = 360 * h * h / 2;
    const long double hemisphere = 2 * 3.141592653589793L * (h / 2) / std::tan(h / 2);
    EXPECT_NEAR(z.sky, static_cast<double>(hemisphere), 1e-13);
    EXPECT_NEAR(z.earth, static_cast<double>(horizon), 1e-15);
}

}  // namespace
