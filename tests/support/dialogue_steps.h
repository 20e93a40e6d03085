#pragma once
// Steps the dialogue tests take again and again on a headless run.
#include <cstdint>
#include <string>
#include <string_view>

#include "calculator/calculator.h"
#include "tests/support/headless.h"

namespace support {

// The picture masks and the quote character a run stores at its start, for
// procedures started on their own.
void store_fixed_texts(calc::RunData& data);

// Types `text` and Enter, then waits until the calculator waits again (or the run
// ended); false when it did not within `timeout_ms`.
bool type_and_wait(HeadlessRun& run, std::string_view text, int64_t timeout_ms = 10000);

// Starts the whole run and answers the temperatures and the table name, which
// brings a good table to the alpha menu; false as soon as a wait runs out.
bool run_to_menu(HeadlessRun& run, const std::string& t_sky, const std::string& t_earth, const std::string& table,
                 int64_t timeout_ms = 10000);

}  // namespace support
