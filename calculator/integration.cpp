// The trapezoidal double integral over the integrand grid and the six rectangles of
// the noise-sphere rotation.
//
// Every running sum is an extended-precision addition rounded to double when it is
// stored. That is not the same as a double addition (rounding twice, first to 64 and
// then to 53 bits, can land on the other neighbour), and the printed results depend
// on it, so the sums are written as long double additions with explicit casts.
#include "calculator/integration.h"

namespace calc {

namespace {

constexpr long double PI = 3.141592653589793;

bool inside(int16_t first, int16_t last, int16_t limit) {
    return first >= 0 && last >= 0 && first <= limit && last <= limit;
}

// Integral of one phi column over theta_first..theta_last; `column` points at theta 0.
// The column is contiguous in the grid, so this is a straight pass over memory.
inline double column_integral(const double* column, int16_t theta_first, int16_t theta_last) {
    double s = 0;
    for (int32_t theta = theta_first + 1; theta <= theta_last - 1; ++theta) {
        s = static_cast<double>(static_cast<long double>(s) + column[theta]);
    }
    s = static_cast<double>(static_cast<long double>(s) + static_cast<long double>(column[theta_first]) / 2.0L);
    s = static_cast<double>(static_cast<long double>(s) + static_cast<long double>(column[theta_last]) / 2.0L);
    return s;
}

}  // namespace

double trapezoid_integral(const double* integrand, double* row_integrals, int16_t phi_first,
                          int16_t phi_last, int16_t theta_first, int16_t theta_last) {
    // Callers stay inside the grid; a range outside it would read outside the arrays.
    if (!inside(phi_first, phi_last, ROW_INTEGRAL_ELEMENTS - 2) || !inside(theta_first, theta_last, THETA_LINES - 1)) {
        return 0.0;
    }
    for (int32_t phi = phi_first; phi <= phi_last; ++phi) {
        row_integrals[phi] = column_integral(integrand + grid_index(phi, 0), theta_first, theta_last);
    }
    double t = 0;
    for (int32_t phi = phi_first + 1; phi <= phi_last - 1; ++phi) {
        t = static_cast<double>(static_cast<long double>(t) + row_integrals[phi]);
    }
    // The two end rows are halved together, in one extended expression.
    t = static_cast<double>(static_cast<long double>(t) +
                            (static_cast<long double>(row_integrals[phi_first]) + row_integrals[phi_last]) / 2.0L);
    return t;
}

ZonePair zone_integrals(const double* integrand, double* row_integrals, int16_t alpha) {
    if (alpha < 0 || alpha > 90) return {};
    const auto below = static_cast<int16_t>(90 + alpha);  // front half: elevation - alpha
    const auto above = static_cast<int16_t>(90 - alpha);  // rear half: elevation + alpha
    const double s1 = trapezoid_integral(integrand, row_integrals, 0, 90, 0, below);
    const double s2 = trapezoid_integral(integrand, row_integrals, 270, 360, 0, below);
    const double s3 = trapezoid_integral(integrand, row_integrals, 90, 270, 0, above);
    const double e1 = trapezoid_integral(integrand, row_integrals, 0, 90, below, 180);
    const double e2 = trapezoid_integral(integrand, row_integrals, 270, 360, below, 180);
    const double e3 = trapezoid_integral(integrand, row_integrals, 90, 270, above, 180);
    ZonePair z;
    z.sky = static_cast<double>((static_cast<long double>(s1) + s2) + s3);
    z.earth = static_cast<double>((static_cast<long double>(e1) + e2) + e3);
    return z;
}

}  // namespace calc
