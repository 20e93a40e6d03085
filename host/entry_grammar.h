#pragma once
// The three entry grammars of the line input: which typed texts are a valid
// beginning of an entry, and the value an entry stands for. Pure functions.
#include <cstdint>
#include <string>
#include <string_view>

namespace host::entry {

enum class Kind { Single, Integer16, Text };

// True when `entry` (the whole text typed so far, quotes included) may stand.
bool valid_prefix(Kind kind, std::string_view entry);

// The value of an entry that valid_prefix accepts ("" gives 0 or the empty text).
float single_value(std::string_view entry);
int16_t integer_value(std::string_view entry);
std::string text_value(std::string_view entry);

}  // namespace host::entry
