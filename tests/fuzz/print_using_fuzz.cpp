// The picture-mask formatter on random masks, digit strings and values: it never
// crashes, refuses only what it must, and keeps the width rules of its fields.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/print_using.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    template <class T>
    T raw() {
        T v{};
        uint8_t buf[sizeof(T)] = {};
        for (auto& b : buf) b = byte();
        std::memcpy(&v, buf, sizeof v);
        return v;
    }
    std::string rest() {
        std::string s(reinterpret_cast<const char*>(data + pos), size - pos);
        pos = size;
        return s;
    }
};

// One field "[+]#...[.#...]" and nothing else, as the calculator's masks are.
void one_field(Reader& in) {
    const uint8_t shape = in.byte();
    const bool plus = shape & 1;
    const int positions = 1 + ((shape >> 1) & 7);
    const int decimals = (shape >> 4) & 7;
    std::string mask = plus ? "+" : "";
    mask.append(static_cast<size_t>(positions), '#');
    if (decimals > 0) mask += "." + std::string(static_cast<size_t>(decimals), '#');

    const uint8_t kind = in.byte();
    double value = 0;
    std::string out = "x";
    int32_t error = 0;
    if (kind % 3 == 0) {
        value = in.raw<double>();
        error = host::print_using::format_double(mask, value, out);
    } else if (kind % 3 == 1) {
        const float f = in.raw<float>();
        value = f;
        error = host::print_using::format_single(mask, f, out);
    } else {
        const int64_t n = in.raw<int64_t>();
        value = static_cast<double>(n);
        error = host::print_using::format_integer(mask, n, out);
    }
    if (!std::isfinite(value)) {
        check(error == 5 && out == "x");
        return;
    }
    check(error == 0);
    const std::string field = out.substr(1);
    if (field[0] != '%') {
        check(field.size() == mask.size());
    } else {
        check(field.size() > mask.size());
    }

    // Read the field back: it must lie within half a last place of the value.
    std::string number;
    for (char c : field) {
        if (c != '%' && c != ' ' && c != '+') number += c;
    }
    check(number.find_first_not_of("-0123456789.") == std::string::npos);
    const double back = std::strtod(number.c_str(), nullptr);
    const double half_place = 0.5 * std::pow(10.0, -decimals);
    check(std::fabs(back - value) <= half_place * (1 + 1e-9) + std::fabs(value) * 1e-15);
    // The sign is shown for a negative value, and for a positive one only by "+".
    const bool minus = field.find('-') != std::string::npos;
    if (value < 0) check(minus);
    if (value > 0) check(!minus);
}

// Any mask, any digit string, any exponent.
void anything(Reader& in) {
    const int32_t start = in.raw<int32_t>();
    const int32_t exponent = in.raw<int32_t>();
    const bool negative = in.byte() & 1;
    const uint8_t digit_count = in.byte();
    std::string digits;
    for (int i = 0; i < digit_count; ++i) digits += static_cast<char>('0' + in.byte() % 11);  // ':' now and then
    const std::string mask = in.rest();

    std::string out = "keep";
    int32_t next = -1;
    const int32_t error = host::print_using::format(mask, start, out, digits, negative, exponent, &next);
    check(error == 0 || error == 5);
    if (error != 0) {
        check(out == "keep" && next == 0);
    } else {
        check(out.size() > 4);
        check(next >= 0 && static_cast<size_t>(next) < mask.size() + (mask.empty() ? 1 : 0));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    if (in.byte() & 1) {
        one_field(in);
    } else {
        anything(in);
    }
    return 0;
}
