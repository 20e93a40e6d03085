// Any bytes as a data line: its gain field through the comma repair and the number
// reader, as the table reader takes them. Nothing may crash or read out of bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calculator/gain_field.h"
#include "host/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    // The reader's field: from column 26, at most 10 characters; the whole input
    // too, so fields longer than 10 and shorter than 5 are covered as well.
    const std::string_view field = line.size() > 25 ? line.substr(25, 10) : std::string_view{};
    for (const std::string_view text : {field, line}) {
        const std::string repaired = calc::repair_decimal_comma(text);
        // A repaired field is at most the 7 or 10 characters it is built from.
        if (repaired.size() > std::max<size_t>(text.size(), 10)) __builtin_trap();
        const auto value = host::text::val_parse(repaired);
        const double gain = static_cast<double>(value.value);
        volatile double element = calc::integrand_element(gain, static_cast<int16_t>(size % 181));
        (void)element;
    }
    return 0;
}
