/*
 * Test helpers for the dialogue tests. They rewrite one CR LF line of a table text, find the file
 * line of an azimuth and elevation, and run a procedure on the calculator thread with the trap
 * armed while recording any trap entry. They also build a result row's text, poll until the run
 * has ended, and check a screen row's colours. start_trapped writes its TrapRecord from the
 * calculator thread, so the record must outlive that procedure.
 */
#include "tests/dialogue/dialogue_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>

namespace dialogue_test {

std::string replace_line(const std::string& text, int64_t n, const std::string& replacement) {
    size_t start = 0;
    // Skips n-1 line ends. An n of 1 or less leaves start at 0 and replaces the first line; too
    // few line ends throw.
    for (int64_t i = 1; i < n; ++i) {
        start = text.find("\r\n", start);
        if (start == std::string::npos) throw std::runtime_error("table too short");
        start += 2;
    }
    const size_t end = text.find("\r\n", start);
    // When line n has no CR LF after it, everything from start on is replaced.
    return text.substr(0, start) + replacement + (end == std::string::npos ? std::string() : text.substr(end));
}

int64_t data_line_number(int azimuth, int elevation) {
    const int block = elevation + 91;  // block 1 is elevation -90
    return 364 * block - 351 + azimuth;
}

void start_trapped(support::HeadlessRun& run, TrapRecord& record, std::function<void()> procedure) {
    host::Host& h = run.host();
    run.start([&h, &record, procedure = std::move(procedure)] {
        h.arm_trap();
        try {
            procedure();
        } catch (const host::TrapEntry&) {
            // Only host::TrapEntry is caught. entered is stored last, so a reader that sees it
            // true also sees the other three fields.
            record.code = h.err_code();
            record.label = h.err_line();
            record.location = h.error_source_line();
            record.entered = true;
        }
    });
}

std::string result_row_text(const std::string& alpha, const std::string& t_pattern, const std::string& t_loss,
                            const std::string& t_total, const std::string& g_over_t) {
    return std::string(6, ' ') + alpha + std::string(10, ' ') + t_pattern + std::string(7, ' ') + t_loss +
           std::string(8, ' ') + t_total + std::string(8, ' ') + g_over_t;
}

bool wait_ended(const support::HeadlessRun& run, int timeout_ms) {
    // Counts sleeps rather than elapsed time, so the real wait can be longer than timeout_ms.
    for (int waited = 0; !run.ended() && waited < timeout_ms; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return run.ended();
}

::testing::AssertionResult row_in_colour(const support::HeadlessRun& run, int r, int colour) {
    const host::Snapshot shot = run.screen();
    std::string text;
    // The whole row's text is gathered first only so that a failure message can quote it.
    for (int c = 1; c <= host::SCREEN_COLS; ++c) text += static_cast<char>(shot.cells[(r - 1) * host::SCREEN_COLS + c - 1].ch);
    for (int c = 1; c <= host::SCREEN_COLS; ++c) {
        const host::Cell& cell = shot.cells[(r - 1) * host::SCREEN_COLS + c - 1];
        if (cell.ch == ' ') continue;
        if (cell.fg != colour) {
            return ::testing::AssertionFailure() << "row " << r << " column " << c << " has colour " << int(cell.fg)
                                                 << ", expected " << colour << ": \"" << text << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace dialogue_test
