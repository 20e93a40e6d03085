#include "host/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace host::text {

namespace {

// Lengths and positions are 32-bit in the interface; the arithmetic on them is
// done in 64 bits so that extreme arguments cannot overflow.
int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Numbers never follow the user's locale: the decimal point is always ".".
locale_t c_locale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// Reads an &H / &O / &B number: digits of the base up to the first other character,
// kept as 64-bit two's complement.
ValResult parse_based(std::string_view s, size_t i, int bits_per_digit) {
    const uint64_t base_mask = (uint64_t{1} << bits_per_digit) - 1;
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            break;
        }
        if (digit > base_mask) break;
        // The bits about to be shifted out must all be zero.
        if ((value >> (64 - bits_per_digit)) != 0) return ValResult{0, 6};
        value = (value << bits_per_digit) | digit;
    }
    return ValResult{static_cast<long double>(static_cast<int64_t>(value)), 0};
}

}  // namespace

std::string space_string(int32_t n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string(); }

std::string left_string(std::string_view s, int32_t n) {
    const auto count = clamp64(n, 0, static_cast<int64_t>(s.size()));
    return std::string(s.substr(0, static_cast<size_t>(count)));
}

std::string right_string(std::string_view s, int32_t n) {
    const auto count = clamp64(n, 0, static_cast<int64_t>(s.size()));
    return std::string(s.substr(s.size() - static_cast<size_t>(count)));
}

std::string mid_string(std::string_view s, int32_t start, int32_t length, bool length_given) {
    const int64_t size = static_cast<int64_t>(s.size());
    int64_t first = start;
    int64_t count = length_given ? length : size;
    if (first < 1) {
        if (length_given) count -= 1 - first;
        first = 1;
    }
    if (count < 1 || first > size) return std::string();
    count = std::min(count, size - first + 1);
    return std::string(s.substr(static_cast<size_t>(first - 1), static_cast<size_t>(count)));
}

int32_t instr_find(int32_t start, std::string_view searched, std::string_view sought, bool start_given) {
    int64_t from = start_given ? start : 1;
    if (searched.empty() || from > static_cast<int64_t>(searched.size())) return 0;
    if (from < 1) {
        if (sought.empty()) return 0;
        from = 1;
    }
    if (sought.empty()) return static_cast<int32_t>(from);
    const size_t at = searched.find(sought, static_cast<size_t>(from - 1));
    return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

std::string str_from_single(float x) {
    if (x == 0.0f) return " 0";
    if (!std::isfinite(x)) {
        // Not produced by the calculator; a readable text rather than a malformed one.
        if (std::isnan(x)) return " NaN";
        return x < 0 ? "-Inf" : " Inf";
    }
    // Seven significant digits of the exact value of the single.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.6E", static_cast<double>(std::fabs(x)));
    std::string digits;
    const char* p = buf;
    for (; *p != 'E' && *p != '\0'; ++p) {
        if (is_digit(*p)) digits += *p;
    }
    const int e = (*p == 'E') ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int s = static_cast<int>(digits.size());

    std::string out(1, x < 0 ? '-' : ' ');
    if (e >= 7 || e - s < -8) {
        out += digits[0];
        if (s > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += e < 0 ? '-' : '+';
        const int ae = e < 0 ? -e : e;
        char eb[8];
        std::snprintf(eb, sizeof eb, ae >= 100 ? "%03d" : "%02d", ae);
        out += eb;
        return out;
    }
    if (e >= 0) {
        // e + 1 integer digits, padded with zeros when the significant digits end sooner.
        const int int_digits = e + 1;
        for (int i = 0; i < int_digits; ++i) out += i < s ? digits[static_cast<size_t>(i)] : '0';
        if (s > int_digits) {
            out += '.';
            out.append(digits, static_cast<size_t>(int_digits));
        }
    } else {
        out += '.';
        out.append(static_cast<size_t>(-e - 1), '0');
        out += digits;
    }
    return out;
}

std::string str_from_long(int32_t n) {
    std::string s = std::to_string(n);
    return n >= 0 ? " " + s : s;
}

std::string str_from_ulong(uint32_t n) { return " " + std::to_string(n); }

ValResult val_parse(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && is_blank(s[i])) ++i;
    if (i + 1 < s.size() && s[i] == '&') {
        switch (s[i + 1]) {
            case 'H': case 'h': return parse_based(s, i + 2, 4);
            case 'O': case 'o': return parse_based(s, i + 2, 3);
            case 'B': case 'b': return parse_based(s, i + 2, 1);
            default: return ValResult{};
        }
    }

    bool negative = false;
    bool sign_allowed = true;
    bool point_seen = false;
    std::string significant;      // mantissa digits without leading zeros
    int64_t int_digit_count = 0;  // significant digits standing before the point
    int64_t leading_fraction_zeros = 0;  // zeros after the point before the first significant digit

    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (is_blank(c)) continue;
        if ((c == '+' || c == '-') && sign_allowed) {
            negative = c == '-';
            sign_allowed = false;
            continue;
        }
        if (c == '.' && !point_seen) {
            point_seen = true;
            sign_allowed = false;
            continue;
        }
        if (is_digit(c)) {
            sign_allowed = false;
            if (significant.empty() && c == '0') {
                if (point_seen) ++leading_fraction_zeros;
                continue;
            }
            significant += c;
            if (!point_seen) ++int_digit_count;
            continue;
        }
        break;
    }

    int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ++i;
        bool exp_negative = false;
        bool exp_sign_allowed = true;
        int exp_significant = 0;
        constexpr int MAX_EXPONENT_DIGITS = 18;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (is_blank(c)) continue;
            if ((c == '+' || c == '-') && exp_sign_allowed) {
                exp_negative = c == '-';
                exp_sign_allowed = false;
                continue;
            }
            if (!is_digit(c)) break;
            exp_sign_allowed = false;
            if (exponent == 0 && c == '0') continue;
            if (exp_significant == MAX_EXPONENT_DIGITS) break;
            exponent = exponent * 10 + (c - '0');
            ++exp_significant;
        }
        if (exp_negative) exponent = -exponent;
    }

    while (!significant.empty() && significant.back() == '0') significant.pop_back();
    if (significant.empty()) return ValResult{};

    // The value is 0.<significant> times 10^scale. Far outside the extended range the
    // result is 0 or infinity whatever the exact scale, so it is clamped to keep the
    // copy handed to the conversion short.
    int64_t scale = (point_seen && int_digit_count == 0) ? -leading_fraction_zeros : int_digit_count;
    constexpr int64_t SCALE_LIMIT = 100000;
    scale = clamp64(scale, -SCALE_LIMIT, SCALE_LIMIT) + exponent;
    scale = clamp64(scale, -SCALE_LIMIT, SCALE_LIMIT);

    std::string normal = negative ? "-0." : "0.";
    normal += significant;
    normal += 'E';
    normal += std::to_string(scale);
    // glibc converts correctly rounded to the nearest extended value.
    const locale_t loc = c_locale();
    const long double value = loc != locale_t(0) ? strtold_l(normal.c_str(), nullptr, loc)
                                                 : std::strtold(normal.c_str(), nullptr);
    return ValResult{value, 0};
}

}  // namespace host::text
