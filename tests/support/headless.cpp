/*
 * Runs one procedure on a calculator thread over a Host with a virtual clock, plus a watcher
 * thread that turns a close, an exit request or a stop flag into the end of the run. The Impl
 * flags are written from several threads: the calculator thread sets finished, while the watcher
 * or the critical-error callback sets ended and exit_code. One mutex and condition variable let
 * the threads wait on these flags. Tests push keys through the host, call wait_idle until the
 * calculator waits for a key again, and read snapshots of the screen. close_window or the
 * destructor ends a run that is still going, and the destructor joins both threads.
 */
#include "tests/support/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tests/support/headless_impl.h"

namespace support {

namespace {
// The waits on `changed` wake at least this often and check their conditions again, so they never
// depend on a notification alone.
constexpr auto WATCH_STEP = std::chrono::milliseconds(1);
// close_window aborts the test program when the run has not ended within this time.
constexpr auto CLOSE_LIMIT = std::chrono::seconds(60);
}

HeadlessRun::Impl::Impl(const std::string& program_folder) {
    host.set_program_folder(program_folder);
    // A critical error ends the process at once: here the run just counts as ended.
    host.set_process_exit([this](int code) {
        host.close_all_files();
        exit_code.store(code);
        mark_ended();
    });
}

bool HeadlessRun::Impl::shutdown_started() const {
    // Any one of three sources starts the shutdown: close_window, the host's exit request, or its
    // stop flag.
    return close_requested.load() || host.exit_requested.load() || host.stop_flag();
}

void HeadlessRun::Impl::mark_ended() {
    {
        // ended is stored under the mutex before the notify, so a waiter that checks it under the
        // lock cannot miss the wake-up between its check and its wait.
        std::lock_guard lock(mutex);
        ended.store(true);
    }
    changed.notify_all();
}

void HeadlessRun::Impl::run_on_thread(std::function<void()> procedure) {
    // Only the first start runs a procedure; later calls return without making any thread.
    if (started.exchange(true)) return;
    calculator_thread = std::thread([this, procedure = std::move(procedure)] {
        // ThreadHalted and TrapEntry are the ways a halted or trapped procedure leaves, so they
        // end the thread without a message.
        try {
            procedure();
        } catch (const host::ThreadHalted&) {
        } catch (const host::TrapEntry&) {
        } catch (const std::exception& e) {
            // Not part of any run's ending: say so, and let the test see a finished thread.
            std::fprintf(stderr, "HeadlessRun: the calculator thread ended with an exception: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "HeadlessRun: the calculator thread ended with an unknown exception\n");
        }
        {
            std::lock_guard lock(mutex);
            // finished is set however the procedure left, so wait_idle and the watcher can treat
            // any exit as done.
            finished.store(true);
        }
        changed.notify_all();
    });
    watcher = std::thread([this] { watch(); });
}

// The housekeeping side: an exit request or a close starts the shutdown; once the
// calculator thread has parked, the files are closed and the process "ends".
void HeadlessRun::Impl::watch() {
    {
        std::unique_lock lock(mutex);
        while (!ended.load() && !shutdown_started())
            changed.wait_for(lock, WATCH_STEP);
        // A run that has already ended, for example through the critical-error callback, keeps its
        // files state and exit code.
        if (ended.load()) return;
    }
    // Ask for a stop, then wait until the calculator parks or its thread ends; only after that are
    // the files closed and exit code 0 set.
    host.request_stop();
    {
        std::unique_lock lock(mutex);
        while (!host.parked() && !finished.load()) changed.wait_for(lock, WATCH_STEP);
    }
    host.close_all_files();
    exit_code.store(0);
    mark_ended();
}

HeadlessRun::HeadlessRun(std::string program_folder) : impl_(std::make_unique<Impl>(program_folder)) {}

HeadlessRun::~HeadlessRun() {
    // close_window waits until the run has ended, so both threads can then be joined.
    if (impl_->started.load() && !impl_->ended.load()) close_window();
    if (impl_->calculator_thread.joinable()) impl_->calculator_thread.join();
    if (impl_->watcher.joinable()) impl_->watcher.join();
}

host::Host& HeadlessRun::host() { return impl_->host; }

void HeadlessRun::start(std::function<void()> procedure) { impl_->run_on_thread(std::move(procedure)); }

void HeadlessRun::type(std::string_view keys) {
    // Each byte is pushed as its own key, so "ab\r" is three keys.
    for (char c : keys) impl_->host.push_key(std::string_view(&c, 1));
}

void HeadlessRun::type_line(std::string_view text) {
    type(text);
    type("\r");
}

void HeadlessRun::extended_key(uint8_t scan_code) {
    // An extended key is a zero byte and the scan code, pushed together as one two-byte key.
    const char key[2] = {'\0', static_cast<char>(scan_code)};
    impl_->host.push_key(std::string_view(key, 2));
}

bool HeadlessRun::wait_idle(int64_t timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (impl_->ended.load() || impl_->host.idle()) return true;
        // A thread that ended on its own is done; one that parked for a shutdown
        // is done once the shutdown has ended the run.
        if (impl_->finished.load() && !(impl_->host.parked() && impl_->shutdown_started())) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Short slices: the end of the thread and of the run are not signalled there.
        impl_->host.wait_idle_or_parked(std::min<int64_t>(left.count(), 2));
        // A parked thread will not turn idle, so wait on `changed` for the watcher's mark_ended,
        // for at most one step.
        if (impl_->host.parked() && !impl_->host.idle()) {
            std::unique_lock lock(impl_->mutex);
            impl_->changed.wait_for(lock, WATCH_STEP);
        }
    }
}

std::string HeadlessRun::row(int r) const {
    const host::Snapshot shot = impl_->host.snapshot();
    std::string s(host::SCREEN_COLS, ' ');
    // A row out of range gives SCREEN_COLS blanks.
    if (r < 1 || r > host::SCREEN_ROWS) return s;
    // Cells are stored row by row, SCREEN_COLS per row; r is 1-based.
    for (int c = 0; c < host::SCREEN_COLS; ++c) s[c] = static_cast<char>(shot.cells[(r - 1) * host::SCREEN_COLS + c].ch);
    return s;
}

std::string HeadlessRun::row_trimmed(int r) const {
    std::string s = row(r);
    // For an all-blank row, find_last_not_of gives npos, which plus 1 wraps to 0, so the row
    // becomes empty.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

uint8_t HeadlessRun::fg(int r, int c) const {
    // Cells out of range give colour 0; each call takes a fresh snapshot.
    if (r < 1 || r > host::SCREEN_ROWS || c < 1 || c > host::SCREEN_COLS) return 0;
    return impl_->host.snapshot().cells[(r - 1) * host::SCREEN_COLS + (c - 1)].fg;
}

int HeadlessRun::cursor_row() const { return impl_->host.snapshot().cursor_row; }
int HeadlessRun::cursor_col() const { return impl_->host.snapshot().cursor_col; }
host::Snapshot HeadlessRun::screen() const { return impl_->host.snapshot(); }

std::string HeadlessRun::screen_text() const {
    std::string all;
    for (int r = 1; r <= host::SCREEN_ROWS; ++r) {
        if (r > 1) all += '\n';
        all += row_trimmed(r);
    }
    return all;
}

std::string HeadlessRun::title() const { return impl_->host.snapshot().title; }

void HeadlessRun::close_window() {
    // A run that was never started ends at once with code 0, since there is no watcher to end it.
    if (!impl_->started.load()) {
        impl_->exit_code.store(0);
        impl_->mark_ended();
        return;
    }
    // close_requested is set under the mutex and notified, so the watcher wakes at once; the wait
    // then lasts until ended or CLOSE_LIMIT.
    std::unique_lock lock(impl_->mutex);
    impl_->close_requested.store(true);
    impl_->changed.notify_all();
    if (!impl_->changed.wait_for(lock, CLOSE_LIMIT, [this] { return impl_->ended.load(); })) {
        // A calculator that never reaches a statement end cannot be parked: stop the
        // test program loudly instead of hanging it.
        lock.unlock();
        // The lock is released before screen_text takes its snapshots, then the process aborts.
        std::fprintf(stderr, "HeadlessRun: the calculator thread did not park within %lld s of a close; screen:\n%s\n",
                     static_cast<long long>(CLOSE_LIMIT.count()), screen_text().c_str());
        std::abort();
    }
}

bool HeadlessRun::ended() const { return impl_->ended.load(); }
int HeadlessRun::exit_code() const { return impl_->exit_code.load(); }
bool HeadlessRun::thread_finished() const { return impl_->finished.load(); }
int64_t HeadlessRun::virtual_ms() const { return impl_->clock.now_ms(); }
int HeadlessRun::beeps() const { return impl_->sound.beeps(); }

std::vector<std::pair<std::string, std::string>> HeadlessRun::boxes() const { return impl_->boxes.shown(); }
void HeadlessRun::answer_boxes_with(bool yes) { impl_->boxes.answer_with(yes); }

}  // namespace support
