#pragma once
// One data line of the far-field table: its gain field, the decimal-comma repair,
// and the integrand element of a direction. Pure functions.
#include <cstdint>
#include <string>
#include <string_view>

namespace calc {

inline constexpr int32_t GAIN_FIELD_COLUMN = 26;
inline constexpr int32_t GAIN_FIELD_WIDTH = 10;

// The field with a comma at position 5 or 8 made a point; any other field unchanged.
std::string repair_decimal_comma(std::string_view field);

// 10^(gain/10) * sin(pi/180 * theta) * (pi/180)^2, with the extended-precision steps
// and the single rounding to double at the end.
double integrand_element(double gain_dbi, int16_t theta);

}  // namespace calc
