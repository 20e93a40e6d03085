// val_parse on arbitrary bytes: never crashes, and a few properties hold for every text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/text.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool same(long double a, long double b) { return a == b && std::signbit(a) == std::signbit(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto r = host::text::val_parse(text);
    check(!std::isnan(r.value));
    check(r.error == 0 || r.error == 6);
    if (r.error != 0) check(r.value == 0);

    const bool based = text.find('&') != std::string::npos;
    if (r.error == 6) check(based);

    // A comma never fits, so it cannot change what was read before it.
    const auto with_comma = host::text::val_parse(text + ",");
    check(same(with_comma.value, r.value) && with_comma.error == r.error);

    if (!based) {
        // Blanks and TABs are skipped wherever they stand.
        std::string packed;
        for (char c : text) {
            if (c != ' ' && c != '\t') packed += c;
        }
        check(same(host::text::val_parse(packed).value, r.value));

        // A short plain decimal that the C library reads whole must read the same.
        const bool plain = !packed.empty() && packed.size() <= 40 &&
                           packed.find_first_not_of("0123456789.eE+-") == std::string::npos;
        if (plain) {
            char* end = nullptr;
            const long double expected = std::strtold(packed.c_str(), &end);
            const bool has_digit = packed.find_first_of("123456789") != std::string::npos;
            if (end == packed.c_str() + packed.size() && has_digit) check(host::text::val_parse(packed).value == expected);
        }
    }
    return 0;
}
