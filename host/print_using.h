#pragma once
// The picture-mask formatter ("+#.##", "####.##", ...) and its three front ends.
// Pure functions: each appends the field to `out` and returns an error code (0, or 5).
#include <cstdint>
#include <string>
#include <string_view>

namespace host::print_using {

// The value is `digits` read as a whole number times 10^exponent.
// `next_position` receives where the next value's field begins in the mask, 0 when used up.
int32_t format(std::string_view mask, int32_t start, std::string& out, std::string_view digits,
               bool negative, int32_t exponent, int32_t* next_position = nullptr);

// Digits from the "% .255E" conversion of the value.
int32_t format_double(std::string_view mask, double value, std::string& out);
// The single is widened exactly to double first.
int32_t format_single(std::string_view mask, float value, std::string& out);
int32_t format_integer(std::string_view mask, int64_t value, std::string& out);

}  // namespace host::print_using
