#pragma once
// Typing helper for the entry grammars: what a line input keeps of a stream of
// printable keys, each key kept only when the entry stays a valid beginning.
#include <string>
#include <string_view>

#include "host/entry_grammar.h"

namespace host::entry {

inline std::string apply_keys(Kind kind, std::string_view keys) {
    std::string entry;
    for (const char key : keys) {
        entry.push_back(key);
        if (!valid_prefix(kind, entry)) entry.pop_back();
    }
    return entry;
}

}  // namespace host::entry
