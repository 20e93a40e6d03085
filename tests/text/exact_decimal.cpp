/*
 * Finds the exact decimal digits of a double by integer arithmetic alone and lays them out under a
 * picture mask. expand turns the bits into a mantissa times a power of two and multiplies that out
 * in base-10^9 limbs. round_significant cuts the digits, ties to even. field rounds half away from
 * zero at the mask's decimals and places the sign, the padding, the leading 0 and the overflow %.
 */
#include "exact_decimal.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace exact_reference {

namespace {

// Little-endian limbs of a non-negative integer in base 10^9.
using Big = std::vector<uint32_t>;
constexpr uint64_t LIMB_BASE = 1000000000;

// limb * factor + carry must stay below 2^64; callers pass at most 2^29 or 5^13, about 1.2e9,
// against limbs below 1e9.
void multiply(Big& big, uint64_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : big) {
        const uint64_t v = limb * factor + carry;
        limb = static_cast<uint32_t>(v % LIMB_BASE);
        carry = v / LIMB_BASE;
    }
    while (carry != 0) {
        big.push_back(static_cast<uint32_t>(carry % LIMB_BASE));
        carry /= LIMB_BASE;
    }
}

// Needs at least one limb; each lower limb is padded to nine digits, so {5, 12} gives
// "12000000005".
std::string to_decimal(const Big& big) {
    std::string s = std::to_string(big.back());
    char buf[16];
    for (size_t i = big.size() - 1; i-- > 0;) {
        std::snprintf(buf, sizeof buf, "%09u", big[i]);
        s += buf;
    }
    return s;
}

std::string strip_leading_zeros(std::string s) {
    const size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string() : s.substr(first);
}

std::string strip_trailing_zeros(std::string s) {
    const size_t last = s.find_last_not_of('0');
    return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

// Adds one to the last digit; returns true when the carry ran off the front.
bool increment(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

}  // namespace

Decimal expand(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    Decimal d;
    d.negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    // A subnormal has no implicit bit and a fixed scale of 2^-1074; otherwise 1075 takes off the
    // bias of 1023 and the 52 fraction bits, so the value is mantissa * 2^exponent.
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    // Both zeros end here, with their sign kept.
    if (mantissa == 0) {
        d.zero = true;
        return d;
    }
    // Below 2^53 the mantissa needs at most two limbs; a zero top limb is dropped so that back()
    // is the leading limb.
    Big big{static_cast<uint32_t>(mantissa % LIMB_BASE), static_cast<uint32_t>(mantissa / LIMB_BASE)};
    if (big.back() == 0) big.pop_back();
    if (exponent >= 0) {
        for (int e = exponent; e > 0; e -= 29) multiply(big, uint64_t{1} << (e < 29 ? e : 29));
        d.int_digits = to_decimal(big);
        return d;
    }
    // m / 2^e = m * 5^e / 10^e.
    const int places = -exponent;
    for (int e = places; e > 0; e -= 13) {
        uint64_t power = 1;
        for (int i = 0; i < (e < 13 ? e : 13); ++i) power *= 5;
        multiply(big, power);
    }
    std::string all = to_decimal(big);
    // The padding keeps a digit before the point: mantissa 1 with exponent -1 gives "5", padded to
    // "05", so the integer part is empty and the fraction is "5".
    if (all.size() < static_cast<size_t>(places) + 1) all.insert(0, static_cast<size_t>(places) + 1 - all.size(), '0');
    const size_t point = all.size() - static_cast<size_t>(places);
    d.int_digits = strip_leading_zeros(all.substr(0, point));
    d.frac_digits = strip_trailing_zeros(all.substr(point));
    return d;
}

Decimal round_significant(const Decimal& d, size_t significant) {
    if (d.zero) return d;
    std::string all = d.int_digits + d.frac_digits;
    size_t point = d.int_digits.size();
    // Counting starts at the first non-zero digit, so zeros just after the point are not
    // significant.
    const size_t first = all.find_first_not_of('0');
    const size_t cut = first + significant;
    if (all.size() <= cut) return d;
    const std::string rest = all.substr(cut);
    bool up = false;
    // A dropped 5 rounds up only when a non-zero digit follows it or the last kept digit is odd:
    // 125 gives 120, and 135 gives 140.
    if (rest[0] > '5') {
        up = true;
    } else if (rest[0] == '5') {
        const bool beyond_half = rest.find_first_not_of('0', 1) != std::string::npos;
        up = beyond_half || ((all[cut - 1] - '0') % 2 == 1);
    }
    all.resize(cut);
    if (up && increment(all)) ++point;
    // Integer digits that were cut off come back as zeros.
    if (all.size() < point) all.append(point - all.size(), '0');
    Decimal r;
    r.negative = d.negative;
    r.int_digits = strip_leading_zeros(all.substr(0, point));
    r.frac_digits = strip_trailing_zeros(all.substr(point));
    return r;
}

std::string field(const Decimal& d, const Mask& mask) {
    const size_t m = static_cast<size_t>(mask.decimals);
    std::string fraction = d.frac_digits;
    if (fraction.size() < m + 1) fraction.append(m + 1 - fraction.size(), '0');

    // Half away from zero at m decimals on the exact expansion.
    std::string kept = d.int_digits + fraction.substr(0, m);
    // For 0.125 at two decimals, kept is "12" and the next digit is 5, so it becomes "13"; the
    // sign is added later.
    if (fraction[m] >= '5') increment(kept);
    std::string integer = strip_leading_zeros(kept.substr(0, kept.size() - m));
    const std::string decimals = kept.substr(kept.size() - m);
    // An exact zero is written with its one integer digit "0".
    if (d.zero) integer = "0";

    // Without a plus mask a minus takes one of the integer positions; with a plus mask the sign
    // goes in front of the positions.
    const bool minus_inside = d.negative && !mask.plus;
    const std::string sign = mask.plus ? (d.negative ? "-" : "+") : "";
    std::string body = integer;
    if (mask.decimals > 0) body += "." + decimals;

    const int needed = static_cast<int>(integer.size()) + (minus_inside ? 1 : 0);
    if (needed > mask.integer_positions) return "%" + sign + (minus_inside ? "-" : "") + body;
    int pad = mask.integer_positions - needed;
    std::string zero;
    // -0.5 under "#.###" spends its one position on the minus, so no 0 is written: "-.500".
    if (integer.empty() && pad > 0) {
        zero = "0";
        --pad;
    }
    return sign + std::string(static_cast<size_t>(pad), ' ') + (minus_inside ? "-" : "") + zero + body;
}

}  // namespace exact_reference
