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

bool inside(int16_t first, int16_t last, int16_t limit) {
    return first >= 0 && last >= 0 && first <= limit && last <= limit;
}

inline double add(double sum, double element) {
    return static_cast<double>(static_cast<long double>(sum) + element);
}

inline double add_half(double sum, double element) {
    return static_cast<double>(static_cast<long double>(sum) + static_cast<long double>(element) / 2.0L);
}

// Integral of one phi column over theta_first..theta_last; `column` points at theta 0.
// The column is contiguous in the grid, so this is a straight pass over memory.
inline double column_integral(const double* column, int16_t theta_first, int16_t theta_last) {
    double s = 0;
    for (int32_t theta = theta_first + 1; theta <= theta_last - 1; ++theta) s = add(s, column[theta]);
    return add_half(add_half(s, column[theta_first]), column[theta_last]);
}

// Four neighbouring columns at once: each column keeps its own order of summation,
// but the four independent chains of extended additions overlap in the pipeline.
void four_column_integrals(const double* first_column, double* out, int16_t theta_first, int16_t theta_last) {
    const double* c0 = first_column;
    const double* c1 = c0 + THETA_LINES;
    const double* c2 = c1 + THETA_LINES;
    const double* c3 = c2 + THETA_LINES;
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int32_t theta = theta_first + 1; theta <= theta_last - 1; ++theta) {
        s0 = add(s0, c0[theta]);
        s1 = add(s1, c1[theta]);
        s2 = add(s2, c2[theta]);
        s3 = add(s3, c3[theta]);
    }
    out[0] = add_half(add_half(s0, c0[theta_first]), c0[theta_last]);
    out[1] = add_half(add_half(s1, c1[theta_first]), c1[theta_last]);
    out[2] = add_half(add_half(s2, c2[theta_first]), c2[theta_last]);
    out[3] = add_half(add_half(s3, c3[theta_first]), c3[theta_last]);
}

}  // namespace

double trapezoid_integral(const double* integrand, double* row_integrals, int16_t phi_first,
                          int16_t phi_last, int16_t theta_first, int16_t theta_last) {
    // Callers stay inside the grid; a range outside it would read outside the arrays.
    if (!inside(phi_first, phi_last, ROW_INTEGRAL_ELEMENTS - 2) || !inside(theta_first, theta_last, THETA_LINES - 1)) {
        return 0.0;
    }
    int32_t phi = phi_first;
    for (; phi + 3 <= phi_last; phi += 4) {
        four_column_integrals(integrand + grid_index(phi, 0), row_integrals + phi, theta_first, theta_last);
    }
    for (; phi <= phi_last; ++phi) {
        row_integrals[phi] = column_integral(integrand + grid_index(phi, 0), theta_first, theta_last);
    }
    double t = 0;
    for (int32_t row = phi_first + 1; row <= phi_last - 1; ++row) t = add(t, row_integrals[row]);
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
