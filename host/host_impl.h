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

    // ---- keyboard and the waiting state the harness watches ----------------------
    mutable std::mutex key_mutex;
    std::condition_variable key_cv;  // idle and parked changes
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

    bool error_pending() const { return pending.load(std::memory_order_relaxed) != 0; }
    // Takes the oldest key, or an empty text (and marks the wait idle) when none waits.
    std::string take_key();
    void set_idle(bool on);
    // Hands the pending error to the trap (throws TrapEntry) or shows the host's box.
    void dispatch_error(Host& host);
};

}  // namespace host
