#pragma once
// A slow, exact reference for the picture-mask formatter: the full decimal expansion
// of a double by big-integer arithmetic, and the field rules applied to it.
#include <cstdint>
#include <string>

namespace exact_reference {

struct Decimal {
    bool negative = false;
    bool zero = false;
    std::string int_digits;   // without leading zeros; empty below 1
    std::string frac_digits;  // without trailing zeros
};

// Exact: a double is an integer times a power of two, so its expansion ends.
Decimal expand(double x);

// Rounds to `significant` digits, ties to even, as the C library's "%.*E" does.
Decimal round_significant(const Decimal& d, size_t significant);

struct Mask {
    const char* text;
    bool plus;
    int integer_positions;
    int decimals;  // the mask has a point when decimals > 0
};

std::string field(const Decimal& d, const Mask& mask);

}  // namespace exact_reference
