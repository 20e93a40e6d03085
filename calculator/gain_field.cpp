// The gain field of a data line and the integrand element of a direction.
#include "calculator/gain_field.h"

#include <array>
#include <cmath>
#include <cstring>

namespace calc {

namespace {

// The double nearest pi, widened: every extended expression below starts from it,
// not from a long double pi, so the digits match the export's arithmetic.
constexpr long double PI = 3.141592653589793;

// 10^(gain / 10) through the long-double power function is most of the cost of
// reading a table (about 0.3 us a call), and a table's two-decimal gains repeat a
// lot. A small direct-mapped memo per thread returns the very same long double.
struct PowerMemo {
    static constexpr int BITS = 12;
    std::array<uint64_t, 1u << BITS> key{};
    std::array<long double, 1u << BITS> value{};
    std::array<bool, 1u << BITS> used{};
};

long double ten_to_the_tenth_of(double gain_dbi) {
    thread_local PowerMemo memo;
    uint64_t bits = 0;
    std::memcpy(&bits, &gain_dbi, sizeof bits);
    const size_t slot = static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - PowerMemo::BITS));
    if (memo.used[slot] && memo.key[slot] == bits) return memo.value[slot];
    const long double p = powl(10.0L, static_cast<long double>(gain_dbi) / 10.0L);
    memo.key[slot] = bits;
    memo.value[slot] = p;
    memo.used[slot] = true;
    return p;
}

std::string left(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }
std::string right(std::string_view s, size_t n) {
    return std::string(s.substr(s.size() > n ? s.size() - n : 0));
}

}  // namespace

std::string repair_decimal_comma(std::string_view field) {
    // The first comma is located once. The two characters kept after the point are
    // the last two of the field, where the decimals of a two-decimal field stand;
    // a field with more decimals therefore loses digits, as users of such tables see.
    const size_t comma = field.find(',');
    if (comma == 4) return left(field, 4) + "." + right(field, 2);
    if (comma == 7) return left(field, 7) + "." + right(field, 2);
    return std::string(field);
}

double integrand_element(double gain_dbi, int16_t theta) {
    const long double p = ten_to_the_tenth_of(gain_dbi);
    const double angle = static_cast<double>(PI / 180.0L * static_cast<long double>(theta));
    const double s = std::sin(angle);
    const long double q = powl(PI / 180.0L, 2.0L);
    return static_cast<double>((p * s) * q);
}

}  // namespace calc
