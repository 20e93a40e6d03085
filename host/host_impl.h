#pragma once
// The Host's private state, shared by the files that implement its operations.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "host/host.h"
#include "host/screen.h"

namespace host {

// The longest a wait for a key lasts before its loop comes round: one frame of the
// window, so a key is served as fast as it can be drawn.
inline constexpr int64_t KEY_WAIT_MS = 16;

struct Host::Impl {
    Impl(Clock& c, SoundSink& s, MessageBoxes& b) : clock(c), sound(s), boxes(b) {}

    Clock& clock;
    SoundSink& sound;
    MessageBoxes& boxes;

    // ---- screen: written by the calculator thread, copied by the frame builder ----
    mutable std::mutex screen_mutex;
    Screen screen;
    bool cursor_visible = false;
    Text title = "Untitled";

    // What a frame shows may have changed: the frame builder waits for this instead
    // of looking every frame period while nothing happens.
    std::atomic<uint64_t> display_version{0};
    std::mutex display_mutex;
    std::condition_variable display_cv;
    void display_changed();
    // A change of the screen: holds the screen lock, and tells the frame builder
    // once the lock is given back.
    class ScreenEdit {
    public:
        explicit ScreenEdit(Impl& impl) : impl_(impl), lock_(impl.screen_mutex) {}
        ~ScreenEdit() {
            lock_.unlock();
            impl_.display_changed();
        }
        ScreenEdit(const ScreenEdit&) = delete;
        ScreenEdit& operator=(const ScreenEdit&) = delete;

    private:
        Impl& impl_;
        std::unique_lock<std::mutex> lock_;
    };

    // ---- keyboard and the waiting state the harness watches ----------------------
    mutable std::mutex key_mutex;
    std::condition_variable key_cv;  // idle and parked changes
    // A key, a pause or a close: what ends the calculator's waits early.
    std::condition_variable event_cv;
    std::deque<std::string> keys;
    bool idle = false;  // under key_mutex
    std::atomic<bool> parked{false};

    // ---- flags ------------------------------------------------------------------
    std::atomic<bool> stop{false};
    std::atomic<bool> pause{false};
    std::atomic<bool> input_active{false};  // the line input has event handling off

    // ---- run-time error state (calculator thread; atomics for readers elsewhere) ----
    std::atomic<int32_t> pending{0};
    std::atomic<int32_t> err_code{0};
    std::atomic<double> err_line{0};
    std::atomic<double> label{0};
    std::atomic<int32_t> source_line{0};
    std::atomic<bool> trap_armed{false};
    std::atomic<bool> trap_state{false};
    std::function<void(int)> exit_process;

    // ---- files: created on first use, so a host without files needs no file code ----
    std::mutex files_mutex;
    std::shared_ptr<FileTable> files;
    void (*files_close_all)(FileTable&) = nullptr;
    void (*files_set_base)(FileTable&, std::string) = nullptr;
    std::string program_folder;
    FileTable& file_table();  // under files_mutex
    void close_all_files_locked();  // under files_mutex

    bool error_pending() const { return pending.load(std::memory_order_relaxed) != 0; }
    // Takes the oldest key, or an empty text (and marks the wait idle) when none
    // comes within `wait_ms` milliseconds of the host's clock. A close ends the wait
    // early, and so does a pause when `wake_on_pause` is set.
    std::string take_key(int64_t wait_ms, bool wake_on_pause);
    // Waits up to `wait_ms` milliseconds of the host's clock for the pause to end or a close.
    void wait_while_paused(int64_t wait_ms);
    // Wakes whoever waits in take_key or wait_while_paused, after a flag changed.
    void wake_waiters();
    // Hands the pending error to the trap (throws TrapEntry) or shows the host's box.
    void dispatch_error(Host& host);
};

}  // namespace host
