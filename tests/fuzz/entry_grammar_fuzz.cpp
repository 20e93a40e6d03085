// Random key streams into the three entry grammars: what stays on the line is
// always a valid beginning, and reading any text as a value never fails.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "host/entry_grammar.h"
#include "host/entry_keys.h"

namespace {

using host::entry::Kind;

void check_kind(Kind kind, std::string_view keys) {
    const std::string kept = host::entry::apply_keys(kind, keys);
    if (!host::entry::valid_prefix(kind, kept)) std::abort();
    if (kept.size() > keys.size()) std::abort();
    switch (kind) {
    case Kind::Single: {
        const float v = host::entry::single_value(kept);
        if (!std::isfinite(v)) std::abort();
        if (v != 0.0f && std::fabs(v) < std::numeric_limits<float>::denorm_min()) std::abort();
        break;
    }
    case Kind::Integer16:
        (void)host::entry::integer_value(kept);
        break;
    case Kind::Text:
        if (host::entry::text_value(kept).size() > kept.size()) std::abort();
        break;
    }
    // The raw keys as one entry, valid or not.
    (void)host::entry::valid_prefix(kind, keys);
    (void)host::entry::single_value(keys);
    (void)host::entry::integer_value(keys);
    (void)host::entry::text_value(keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view keys(reinterpret_cast<const char*>(data), size);
    check_kind(Kind::Single, keys);
    check_kind(Kind::Integer16, keys);
    check_kind(Kind::Text, keys);
    return 0;
}
