#pragma once
// String operations and numbers as text. Pure functions: errors come back as codes,
// and the Host raises them.
#include <cstdint>
#include <string>
#include <string_view>

namespace host::text {

std::string space_string(int32_t n);
std::string left_string(std::string_view s, int32_t n);
std::string right_string(std::string_view s, int32_t n);
std::string mid_string(std::string_view s, int32_t start, int32_t length, bool length_given);
int32_t instr_find(int32_t start, std::string_view searched, std::string_view sought, bool start_given);

std::string str_from_single(float x);
std::string str_from_long(int32_t n);
std::string str_from_ulong(uint32_t n);

struct ValResult {
    long double value = 0;
    int32_t error = 0;  // 6 (Overflow) for an &H/&O/&B number wider than 64 bits
};
// Reads a number at extended precision (64-bit mantissa); the caller rounds.
ValResult val_parse(std::string_view s);

}  // namespace host::text
