/*
 * Helpers that take a HeadlessRun through the opening dialogue: type one answer and wait for the
 * calculator to wait again, or start a run and give the three answers that lead to the menu.
 */
#include "tests/support/dialogue_steps.h"

namespace support {

void store_fixed_texts(calc::RunData& data) {
    data.masks = calc::Masks{"+#.##",   "#.###",    "+#.###", "#.#####", "##",      "+##.##",
                             "+##.###", "##.#####", "###",    "###.##",  "###.###", "####.##"};
    data.quote = std::string(1, '"');
}

bool type_and_wait(HeadlessRun& run, std::string_view text, int64_t timeout_ms) {
    run.type_line(text);
    return run.wait_idle(timeout_ms);
}

bool run_to_menu(HeadlessRun& run, const std::string& t_sky, const std::string& t_earth, const std::string& table,
                 int64_t timeout_ms) {
    run.start();
    // The && chain stops at the first wait that runs out, so no later answer is typed into a run
    // that fell behind.
    return run.wait_idle(timeout_ms) && type_and_wait(run, t_sky, timeout_ms) &&
           type_and_wait(run, t_earth, timeout_ms) && type_and_wait(run, table, timeout_ms);
}

}  // namespace support
