#pragma once
// The one object the calculator talks to. It owns the text screen, the keyboard
// buffer, the open files, the clock, the run-time error state and the flags, and
// offers the operations the calculator relies on, under their own names.
//
// The statement model: a failing operation records a pending error and returns at
// once; while an error is pending the other operations do nothing. After every
// statement the calculator tests `events_pending` and, when it is set, calls
// `check_events(location_number)`. There the host parks the thread (stop flag),
// holds it (pause), or hands the pending error to the calculator's trap by
// throwing `TrapEntry`, which the calculator's road catches.
//
// Threads: the calculator thread calls the operations; the window (or a test)
// pushes keys, asks to close and reads snapshots from other threads. Everything
// shared is atomic or guarded by the host's own short-lived locks.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

#include "host/platform.h"
#include "host/files.h"
#include "host/screen.h"

namespace host {

using Text = std::string;  // byte strings, one byte per character

// Thrown by `check_events` (from `dispatch_error`) to enter the calculator's
// trap: a transfer of control that the calculator's road catches.
struct TrapEntry {};

// Thrown by `halt_program_thread`: the calculator thread unwinds to its root and
// parks there for good. Nothing of the calculator may catch it.
struct ThreadHalted {};

// Error codes the host raises.
inline constexpr int32_t ERR_ILLEGAL_FUNCTION_CALL = 5;
inline constexpr int32_t ERR_OVERFLOW = 6;
inline constexpr int32_t ERR_SUBSCRIPT_OUT_OF_RANGE = 9;
inline constexpr int32_t ERR_DIVISION_BY_ZERO = 11;
inline constexpr int32_t ERR_OUT_OF_MEMORY = 257;  // critical: its box, then the process ends
inline constexpr int32_t ERR_BAD_FILE_NAME_OR_NUMBER = 52;
inline constexpr int32_t ERR_FILE_NOT_FOUND = 53;
inline constexpr int32_t ERR_BAD_FILE_MODE = 54;
inline constexpr int32_t ERR_FILE_ALREADY_OPEN = 55;
inline constexpr int32_t ERR_INPUT_PAST_END = 62;
inline constexpr int32_t ERR_BAD_FILE_NAME = 64;
inline constexpr int32_t ERR_DEVICE_UNAVAILABLE = 68;
inline constexpr int32_t ERR_PERMISSION_DENIED = 70;
inline constexpr int32_t ERR_PATH_FILE_ACCESS = 75;
inline constexpr int32_t ERR_PATH_NOT_FOUND = 76;

// The message of an error code ("Unprintable error" for codes without one).
const char* error_message(int32_t code);


// A variable registered for `input_values`: single precision, 16-bit integer or text.
using InputTarget = std::variant<float*, int16_t*, Text*>;

// What a window (or a test) reads to draw a frame.
struct Snapshot {
    std::array<Cell, SCREEN_COLS * SCREEN_ROWS> cells;
    int cursor_row = 1;      // 1-based
    int cursor_col = 1;      // 1-based
    bool cursor_visible = false;
    Text title;
};


class Host {
public:
    Host(Clock& clock, SoundSink& sound, MessageBoxes& boxes);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // ---- flags ---------------------------------------------------------------
    std::atomic<int32_t> events_pending{0};
    std::atomic<bool> exit_requested{false};

    // ---- statement end, ending and errors -------------------------------------
    void check_events(int32_t location_number, int32_t line_number = 0, const char* module = nullptr);
    void raise_error(int32_t code);
    [[noreturn]] void halt_program_thread();
    [[noreturn]] void end_program();

    int32_t err_code() const;
    double err_line() const;
    int32_t error_source_line() const;

    // The calculator passes a location label (10, 20, 100, ...): kept, never cleared.
    void set_location_label(double label);
    // Arms the calculator's trap (its first statement).
    void arm_trap();
    // The trap resumes the run at a prompt: clears the trap state and the error code.
    void resume_from_trap();
    bool error_pending() const;

    // ---- text screen and window -------------------------------------------------
    void cls_clear();
    void color_set(uint32_t foreground);  // the calculator gives only the foreground
    void color_set(uint32_t foreground, uint32_t background, uint32_t flags);
    void print_string(const Text& text, bool line_end);
    void print_make_fit(const Text& text);
    void text_newline();
    void locate_cursor(int32_t row, int32_t column);
    void window_title_set(const Text& title);

    // ---- keyboard -----------------------------------------------------------------
    // Reads one entry into `target`. Returns false when it returned because the
    // window is being closed (the caller then calls halt_program_thread).
    [[nodiscard]] bool input_values(InputTarget target, bool line_end);
    // The oldest key, or the empty text when none comes within a frame (16 ms):
    // a key, a pause or a close ends that wait at once.
    Text inkey_read();

    // ---- time and sound -----------------------------------------------------------
    void delay_seconds(double seconds);
    void beep_tone();
    Text date_string();
    Text time_string();

    // ---- texts and numbers as text ---------------------------------------------------
    Text space_string(int32_t n);
    Text chr_string(int32_t code);
    Text left_string(const Text& s, int32_t n);
    Text right_string(const Text& s, int32_t n);
    Text mid_string(const Text& s, int32_t start, int32_t length, bool length_given);
    int32_t instr_find(int32_t start, const Text& searched, const Text& sought, bool start_given);
    Text string_concat(const Text& a, const Text& b);
    int32_t string_equal(const Text& a, const Text& b);
    int32_t string_not_equal(const Text& a, const Text& b);
    Text str_from_single(float x);
    Text str_from_long(int32_t n);
    Text str_from_ulong(uint32_t n);
    long double val_parse(const Text& s);

    // ---- picture-mask formatter: one value per call, start 0, a fresh output text --
    Text print_using_double(const Text& mask, double value);
    Text print_using_single(const Text& mask, float value);
    Text print_using_integer(const Text& mask, int64_t value);

    // ---- arithmetic ---------------------------------------------------------------
    double log_checked(double x);
    long double power_checked(long double base, long double exponent);
    long double pi_value(double x, int32_t flag);
    uint32_t array_index_check(uint32_t offset, uint32_t count);

    // ---- files ----------------------------------------------------------------------
    void file_open(const Text& name, FileMode mode, int32_t file_number);
    void file_close(int32_t file_number, bool one_file);
    void file_line_input(int32_t file_number, Text& variable);
    void file_input_done();
    void file_print(int32_t file_number, const Text& text, bool line_end);

    // ---- the other side: window, tests, housekeeping ---------------------------------
    // Keys arrive as one byte, or 0 followed by a scan code for an extended key.
    void push_key(std::string_view key);
    void set_pause(bool on);
    // A window-close request: starts the shutdown (stop flag + events_pending).
    void request_stop();
    bool stop_flag() const;
    // True once the calculator thread has parked for the shutdown.
    bool parked() const;
    // True while the calculator waits for a key with an empty keyboard buffer.
    bool idle() const;
    // Blocks until idle(), parked(), or the timeout in real milliseconds passes.
    bool wait_idle_or_parked(int64_t timeout_ms);
    Snapshot snapshot() const;
    // A count that moves whenever what a frame shows may have changed (the screen,
    // the cursor, the title), when the calculator parks, and on display_changed().
    uint64_t display_version() const;
    // Until display_version() differs from `seen`, or `timeout_ms` real milliseconds pass.
    void wait_display_change(uint64_t seen, int64_t timeout_ms);
    // Something else the frames show has changed (a message box), or the frame
    // builder is wanted at once: wakes its wait.
    void display_changed();
    // The housekeeping side of the shutdown: closes every open file.
    void close_all_files();
    // The same, unless a file operation holds the files at this moment (a write
    // that a hung device never completes): then nothing is done, and false comes back.
    bool try_close_all_files();
    // Relative file names are taken from this folder (the program's folder).
    void set_program_folder(const std::string& folder);
    // How a critical error ends the process (the default exits at once); the call
    // comes from the calculator thread, which then parks.
    void set_process_exit(std::function<void(int exit_code)> exit_now);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
