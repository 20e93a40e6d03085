#include "host/entry_grammar.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace host::entry {
namespace {

constexpr char QUOTE = '"';

// Largest and smallest single-precision magnitudes, as seven leading digits at a
// decimal magnitude of 39 (0.3402823e39) and of -44 (0.1401298e-44).
constexpr int MAX_DECIMAL_MAGNITUDE = 39;
constexpr int MIN_DECIMAL_MAGNITUDE = -44;
constexpr long LARGEST_LEADING_DIGITS = 3402823;
constexpr long SMALLEST_LEADING_DIGITS = 1401298;
constexpr int LEADING_DIGIT_COUNT = 7;
constexpr int MAX_SIGNIFICANT_DIGITS_WITH_FRACTION = 8;
constexpr int MAX_ZEROS_AFTER_POINT = 43;
constexpr uint32_t MAX_INTEGER16_RADIX_VALUE = 65535;
constexpr int32_t INTEGER16_MIN = -32768;
constexpr int32_t INTEGER16_MAX = 32767;
// Exponents are saturated here while parsing: far beyond any magnitude that can pass.
constexpr long EXPONENT_CAP = 1000000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The part of a number entry that holds the number: without the quotes of a
// quoted entry. `ok` is false when something follows the closing quote.
struct Body {
    std::string_view text;
    bool ok = true;
};

Body number_body(std::string_view entry) {
    if (entry.empty() || entry.front() != QUOTE) return {entry, true};
    std::string_view inner = entry.substr(1);
    const size_t close = inner.find(QUOTE);
    if (close == std::string_view::npos) return {inner, true};
    return {inner.substr(0, close), close + 1 == inner.size()};
}

// "&", "&H..." or "&O..." (either case), digits of that radix with no limit on
// their count but on their value. `limit` is the largest value accepted.
struct RadixNumber {
    bool is_radix = false;   // the body starts with "&"
    bool valid = false;
    uint32_t value = 0;
};

RadixNumber parse_radix(std::string_view body, uint32_t limit) {
    RadixNumber r;
    if (body.empty() || body.front() != '&') return r;
    r.is_radix = true;
    if (body.size() == 1) {
        r.valid = true;
        return r;
    }
    const char letter = body[1];
    uint32_t base = 0;
    if (letter == 'H' || letter == 'h') base = 16;
    else if (letter == 'O' || letter == 'o') base = 8;
    else return r;
    uint64_t value = 0;
    for (const char c : body.substr(2)) {
        uint32_t digit;
        if (is_digit(c)) digit = static_cast<uint32_t>(c - '0');
        else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        else return r;
        if (digit >= base) return r;
        value = value * base + digit;
        if (value > limit) return r;
    }
    r.valid = true;
    r.value = static_cast<uint32_t>(value);
    return r;
}

// ---- 16-bit integer --------------------------------------------------------

struct IntegerNumber {
    bool valid = false;
    int32_t value = 0;
};

IntegerNumber parse_integer(std::string_view body) {
    IntegerNumber r;
    const RadixNumber radix = parse_radix(body, MAX_INTEGER16_RADIX_VALUE);
    if (radix.is_radix) {
        r.valid = radix.valid;
        // The 16-bit pattern of the unsigned value: &HFFFF is -1.
        r.value = static_cast<int16_t>(static_cast<uint16_t>(radix.value));
        return r;
    }
    size_t i = 0;
    const bool negative = !body.empty() && body[0] == '-';
    if (negative) i = 1;
    const std::string_view digits = body.substr(i);
    if (digits.size() > 1 && digits[0] == '0') return r;
    int32_t magnitude = 0;
    for (const char c : digits) {
        if (!is_digit(c)) return r;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > -INTEGER16_MIN) return r;
    }
    if (!negative && magnitude > INTEGER16_MAX) return r;
    r.valid = true;
    r.value = negative ? -magnitude : magnitude;
    return r;
}

// ---- single precision ------------------------------------------------------

struct SingleNumber {
    bool valid = false;
    bool negative = false;
    std::string_view int_digits;    // "" or "0" or digits without a leading zero
    bool has_point = false;
    std::string_view frac_digits;
    bool has_e = false;
    bool exp_negative = false;
    std::string_view exp_digits;
};

long saturated_exponent(std::string_view digits, bool negative) {
    long e = 0;
    for (const char c : digits) {
        e = e * 10 + (c - '0');
        if (e > EXPONENT_CAP) {
            e = EXPONENT_CAP;
            break;
        }
    }
    return negative ? -e : e;
}

// The syntax alone, without the limits on digits and magnitude.
SingleNumber split_single(std::string_view body) {
    SingleNumber s;
    size_t i = 0;
    const size_t n = body.size();
    if (i < n && body[i] == '-') {
        s.negative = true;
        ++i;
    }
    size_t start = i;
    while (i < n && is_digit(body[i])) ++i;
    s.int_digits = body.substr(start, i - start);
    if (s.int_digits.size() > 1 && s.int_digits[0] == '0') return s;
    if (i < n && body[i] == '.') {
        s.has_point = true;
        ++i;
        start = i;
        while (i < n && is_digit(body[i])) ++i;
        s.frac_digits = body.substr(start, i - start);
    }
    if (i < n && (body[i] == 'E' || body[i] == 'e')) {
        // Only behind a digit of a mantissa that is not zero.
        if (i == 0 || !is_digit(body[i - 1])) return s;
        if (s.int_digits.find_first_not_of('0') == std::string_view::npos &&
            s.frac_digits.find_first_not_of('0') == std::string_view::npos)
            return s;
        s.has_e = true;
        ++i;
        if (i < n && (body[i] == '+' || body[i] == '-')) {
            s.exp_negative = body[i] == '-';
            ++i;
        }
        start = i;
        while (i < n && is_digit(body[i])) ++i;
        s.exp_digits = body.substr(start, i - start);
        if (s.exp_digits.size() > 1 && s.exp_digits[0] == '0') return s;
    }
    s.valid = i == n;
    return s;
}

// The significant digits of the mantissa (leading zeros dropped, trailing kept)
// and its decimal magnitude: value = 0.DIGITS x 10^magnitude.
struct Mantissa {
    std::string digits;
    long magnitude = 0;
    size_t zeros_after_point = 0;   // before the first significant digit, no integer digit
};

Mantissa mantissa_of(const SingleNumber& s) {
    Mantissa m;
    const bool has_integer_digit = !s.int_digits.empty() && s.int_digits != "0";
    if (has_integer_digit) {
        m.digits.assign(s.int_digits);
        m.digits.append(s.frac_digits);
        m.magnitude = static_cast<long>(s.int_digits.size());
    } else {
        size_t z = s.frac_digits.find_first_not_of('0');
        if (z == std::string_view::npos) z = s.frac_digits.size();
        m.zeros_after_point = z;
        m.digits.assign(s.frac_digits.substr(z));
        m.magnitude = -static_cast<long>(z);
    }
    m.magnitude += saturated_exponent(s.exp_digits, s.exp_negative);
    return m;
}

long leading_digits(const std::string& digits) {
    long v = 0;
    for (int k = 0; k < LEADING_DIGIT_COUNT; ++k) {
        v = v * 10 + (static_cast<size_t>(k) < digits.size() ? digits[static_cast<size_t>(k)] - '0' : 0);
    }
    return v;
}

bool single_limits_hold(const SingleNumber& s) {
    const Mantissa m = mantissa_of(s);
    if (m.zeros_after_point > static_cast<size_t>(MAX_ZEROS_AFTER_POINT)) return false;
    const bool fraction_typed = !s.frac_digits.empty() && s.frac_digits != "0";
    if (fraction_typed && m.digits.size() > static_cast<size_t>(MAX_SIGNIFICANT_DIGITS_WITH_FRACTION))
        return false;
    if (m.digits.empty()) return true;   // the value is zero: no magnitude to bound
    if (m.magnitude > MAX_DECIMAL_MAGNITUDE || m.magnitude < MIN_DECIMAL_MAGNITUDE) return false;
    if (m.magnitude == MAX_DECIMAL_MAGNITUDE && leading_digits(m.digits) > LARGEST_LEADING_DIGITS) return false;
    if (m.magnitude == MIN_DECIMAL_MAGNITUDE && leading_digits(m.digits) < SMALLEST_LEADING_DIGITS) return false;
    return true;
}

// strtof rounds correctly; the copy has no decimal point, so the locale cannot
// change how it is read.
float single_of(const SingleNumber& s) {
    const Mantissa m = mantissa_of(s);
    if (m.digits.empty()) return 0.0f;   // "-0" is plain zero, never negative zero
    std::string text;
    text.reserve(m.digits.size() + 16);
    if (s.negative) text.push_back('-');
    text.append(m.digits);
    text.push_back('e');
    text.append(std::to_string(m.magnitude - static_cast<long>(m.digits.size())));
    errno = 0;
    float v = std::strtof(text.c_str(), nullptr);
    // The leading-digit bound lets a few values past the largest single through
    // (3402823.9E32): they stay at the largest finite value rather than become infinite.
    if (std::isinf(v)) v = std::copysign(FLT_MAX, v);
    return v;
}

bool valid_single(std::string_view body) {
    const RadixNumber radix = parse_radix(body, std::numeric_limits<uint32_t>::max());
    if (radix.is_radix) return radix.valid;
    const SingleNumber s = split_single(body);
    return s.valid && single_limits_hold(s);
}

}  // namespace

bool valid_prefix(Kind kind, std::string_view entry) {
    if (kind == Kind::Text) {
        if (!entry.empty() && entry.front() == QUOTE) {
            const size_t close = entry.find(QUOTE, 1);
            return close == std::string_view::npos || close + 1 == entry.size();
        }
        return entry.find(',') == std::string_view::npos;
    }
    const Body body = number_body(entry);
    if (!body.ok) return false;
    if (kind == Kind::Integer16) return parse_integer(body.text).valid;
    return valid_single(body.text);
}

float single_value(std::string_view entry) {
    const Body body = number_body(entry);
    if (!body.ok) return 0.0f;
    const RadixNumber radix = parse_radix(body.text, std::numeric_limits<uint32_t>::max());
    if (radix.is_radix) return radix.valid ? static_cast<float>(radix.value) : 0.0f;
    const SingleNumber s = split_single(body.text);
    if (!s.valid || !single_limits_hold(s)) return 0.0f;
    return single_of(s);
}

int16_t integer_value(std::string_view entry) {
    const Body body = number_body(entry);
    if (!body.ok) return 0;
    const IntegerNumber r = parse_integer(body.text);
    return r.valid ? static_cast<int16_t>(r.value) : int16_t{0};
}

std::string text_value(std::string_view entry) {
    if (!entry.empty() && entry.front() == QUOTE) {
        std::string_view inner = entry.substr(1);
        const size_t close = inner.find(QUOTE);
        if (close != std::string_view::npos) inner = inner.substr(0, close);
        return std::string(inner);
    }
    return std::string(entry);
}

}  // namespace host::entry
