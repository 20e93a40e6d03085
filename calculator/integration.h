#pragma once
// The trapezoidal double integral over the integrand grid and the zone integrals
// of the noise-sphere rotation. Pure functions on plain arrays.
#include <cstdint>

namespace calc {

inline constexpr int32_t GRID_ELEMENTS = 65342;       // indices 0..65341, 0 unused
inline constexpr int32_t ROW_INTEGRAL_ELEMENTS = 362;  // phi 0..360 used
inline constexpr int32_t THETA_LINES = 181;

constexpr int32_t grid_index(int32_t phi, int32_t theta) { return phi * THETA_LINES + theta + 1; }

// Integral over grid lines phi_first..phi_last by theta_first..theta_last, both ends
// included; row_integrals is the scratch row (ROW_INTEGRAL_ELEMENTS doubles).
double trapezoid_integral(const double* integrand, double* row_integrals, int16_t phi_first,
                          int16_t phi_last, int16_t theta_first, int16_t theta_last);

struct ZonePair {
    double sky = 0;
    double earth = 0;
};

// The sky and earth integrals of one tilt angle alpha (0..90).
ZonePair zone_integrals(const double* integrand, double* row_integrals, int16_t alpha);

}  // namespace calc
