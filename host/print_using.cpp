#include "host/print_using.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace host::print_using {

namespace {

constexpr int32_t ILLEGAL_FUNCTION_CALL = 5;
// No double has more than 309 integer digits; a digit string and exponent asking for
// far more come from a faulty caller and are refused rather than filling memory.
constexpr int64_t MAX_INTEGER_DIGITS = 65536;
// Digits after the point in the "% .255E" conversion.
constexpr int32_t CONVERSION_DECIMALS = 255;

struct Field {
    size_t begin = 0;
    size_t end = 0;  // one past the last character of the field
    bool plus = false;
    int64_t int_positions = 0;
    bool point = false;
    int64_t decimals = 0;
};

bool at(std::string_view mask, size_t i, char c) { return i < mask.size() && mask[i] == c; }

bool field_starts(std::string_view mask, size_t i) {
    if (at(mask, i, '#')) return true;
    if (at(mask, i, '.')) return at(mask, i + 1, '#');
    if (at(mask, i, '+')) return at(mask, i + 1, '#') || (at(mask, i + 1, '.') && at(mask, i + 2, '#'));
    return false;
}

Field read_field(std::string_view mask, size_t i) {
    Field f;
    f.begin = i;
    if (at(mask, i, '+')) {
        f.plus = true;
        ++i;
    }
    while (at(mask, i, '#')) {
        ++f.int_positions;
        ++i;
    }
    if (at(mask, i, '.')) {
        f.point = true;
        ++i;
        while (at(mask, i, '#')) {
            ++f.decimals;
            ++i;
        }
    }
    f.end = i;
    return f;
}

// Copies the characters that stand outside a field, from `pos` on, to `out`, and
// returns where the next field begins (none when the mask ends first).
std::optional<size_t> copy_literals(std::string_view mask, size_t pos, std::string& out) {
    while (pos < mask.size()) {
        if (field_starts(mask, pos)) return pos;
        if (mask[pos] == '_' && pos + 1 < mask.size()) {
            out += mask[pos + 1];
            pos += 2;
            continue;
        }
        out += mask[pos++];
    }
    return std::nullopt;
}

// Appends the field for the value `digits` * 10^exponent, without rounding.
bool build_field(const Field& f, std::string_view digits, bool negative, int64_t exponent, std::string& out) {
    const int64_t len = static_cast<int64_t>(digits.size());
    const int64_t k = exponent + len;  // integer digits; -k leading zeros when <= 0
    if (k > MAX_INTEGER_DIGITS) return false;
    const bool minus_in_field = negative && !f.plus;
    const int64_t int_digits = k > 0 ? k : 0;
    int64_t n = f.int_positions - (minus_in_field ? 1 : 0);
    const bool overflow = int_digits > n;
    if (overflow) {
        n = int_digits;
        out += '%';
    }
    if (f.plus) out += negative ? '-' : '+';
    int64_t blanks = n - int_digits;
    const bool zero_before_point = k <= 0 && blanks > 0;
    if (zero_before_point) --blanks;
    out.append(static_cast<size_t>(blanks), ' ');
    if (minus_in_field) out += '-';
    if (zero_before_point) out += '0';
    auto digit_at = [&](int64_t p) { return p >= 0 && p < len ? digits[static_cast<size_t>(p)] : '0'; };
    for (int64_t p = 0; p < k; ++p) out += digit_at(p);
    if (f.point) {
        out += '.';
        for (int64_t j = 0; j < f.decimals; ++j) out += digit_at(k + j);
    }
    return true;
}

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int32_t format_value(std::string_view mask, int32_t start, std::string& out, std::string_view digits,
                     bool negative, int64_t exponent, int32_t* next_position) {
    if (next_position) *next_position = 0;
    if (!all_digits(digits)) return ILLEGAL_FUNCTION_CALL;

    std::string text;
    size_t from = (start > 0 && static_cast<size_t>(start) < mask.size()) ? static_cast<size_t>(start) : 0;
    std::optional<size_t> field_at = copy_literals(mask, from, text);
    if (!field_at && from != 0) {
        // Used up from the given start: the mask begins again.
        text.clear();
        field_at = copy_literals(mask, 0, text);
    }
    if (!field_at) return ILLEGAL_FUNCTION_CALL;
    const Field f = read_field(mask, *field_at);

    // The digits printed are those before index k + m of the digit string; the first
    // one left out decides the rounding, half away from zero.
    const int64_t len = static_cast<int64_t>(digits.size());
    const int64_t printed = exponent + len + f.decimals;
    std::string rounded;
    if (printed >= 0 && printed < len && digits[static_cast<size_t>(printed)] >= '5') {
        rounded.assign(digits.substr(0, static_cast<size_t>(printed)));
        size_t i = rounded.size();
        while (i > 0 && rounded[i - 1] == '9') rounded[--i] = '0';
        if (i == 0) {
            rounded.insert(rounded.begin(), '1');
        } else {
            ++rounded[i - 1];
        }
        exponent += len - printed;
        digits = rounded;
    }
    if (!build_field(f, digits, negative, exponent, text)) return ILLEGAL_FUNCTION_CALL;

    const std::optional<size_t> next = copy_literals(mask, f.end, text);
    if (next_position) *next_position = next ? static_cast<int32_t>(*next) : 0;
    out += text;
    return 0;
}

}  // namespace

int32_t format(std::string_view mask, int32_t start, std::string& out, std::string_view digits, bool negative,
               int32_t exponent, int32_t* next_position) {
    return format_value(mask, start, out, digits, negative, exponent, next_position);
}

int32_t format_double(std::string_view mask, double value, std::string& out) {
    if (!std::isfinite(value)) return ILLEGAL_FUNCTION_CALL;
    // Sign or blank, one digit, the point, 255 decimals, "E", sign, up to 3 digits.
    char buf[320];
    const int written = std::snprintf(buf, sizeof buf, "% .255E", value);
    if (written <= 0 || static_cast<size_t>(written) >= sizeof buf) return ILLEGAL_FUNCTION_CALL;

    const char* p = buf;
    const bool negative = *p == '-';
    if (*p == '-' || *p == ' ') ++p;
    std::string digits;
    digits.reserve(CONVERSION_DECIMALS + 1);
    if (*p < '0' || *p > '9') return ILLEGAL_FUNCTION_CALL;
    digits += *p++;
    // The decimal point is whatever the conversion wrote between the first digit
    // and the others.
    while (*p != '\0' && *p != 'E' && (*p < '0' || *p > '9')) ++p;
    while (*p >= '0' && *p <= '9') digits += *p++;
    if (*p != 'E' || digits.size() != CONVERSION_DECIMALS + 1) return ILLEGAL_FUNCTION_CALL;
    char* end = nullptr;
    const long printed_exponent = std::strtol(p + 1, &end, 10);
    if (end == p + 1 || *end != '\0') return ILLEGAL_FUNCTION_CALL;
    return format_value(mask, 0, out, digits, negative, printed_exponent - CONVERSION_DECIMALS, nullptr);
}

int32_t format_single(std::string_view mask, float value, std::string& out) {
    return format_double(mask, static_cast<double>(value), out);
}

int32_t format_integer(std::string_view mask, int64_t value, std::string& out) {
    const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return format_value(mask, 0, out, std::to_string(magnitude), value < 0, 0, nullptr);
}

}  // namespace host::print_using
