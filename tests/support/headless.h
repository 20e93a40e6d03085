#pragma once
// Runs the calculator (or any procedure) on its own thread over a headless host
// with a virtual clock: a test types keys, waits until the calculator waits for a
// key with an empty buffer, and reads the screen, the files and the sounds.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calculator/calculator.h"
#include "host/host.h"

namespace support {

class HeadlessRun {
public:
    // Relative file names are taken from `program_folder`.
    explicit HeadlessRun(std::string program_folder);
    ~HeadlessRun();  // closes the "window" if the run is still going, joins the thread
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    host::Host& host();
    calc::Calculator& calculator();
    const calc::Calculator& calculator() const;

    // Runs calculator().main_program() on the calculator thread.
    void start();
    // Runs any procedure on the calculator thread (a trap entry or a halt ends it).
    void start(std::function<void()> procedure);

    void type(std::string_view keys);       // one key per byte ("\r" is Enter, "\b" Backspace)
    void type_line(std::string_view text);  // the text, then Enter
    void extended_key(uint8_t scan_code);   // 0 + scan code

    // Until the calculator waits for a key with an empty buffer, or the run has ended.
    // False on timeout (real milliseconds).
    bool wait_idle(int64_t timeout_ms = 10000);

    std::string row(int r) const;          // the 80 characters of row r (1-based)
    std::string row_trimmed(int r) const;  // without trailing blanks
    uint8_t fg(int r, int c) const;        // foreground colour of a cell (1-based)
    int cursor_row() const;
    int cursor_col() const;
    host::Snapshot screen() const;
    std::string screen_text() const;  // 25 trimmed rows joined by '\n', for failure messages
    std::string title() const;

    // A window-close request; returns once the run has ended.
    void close_window();
    bool ended() const;     // the process would have ended (exit request or close)
    int exit_code() const;  // 0 once ended
    bool thread_finished() const;

    int64_t virtual_ms() const;     // the virtual clock
    int beeps() const;              // tones queued so far
    // The "Unhandled Error #" boxes shown so far (caption, text), and the next answer.
    std::vector<std::pair<std::string, std::string>> boxes() const;
    void answer_boxes_with(bool yes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace support
