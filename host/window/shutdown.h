#pragma once
// The end of the process, however it is asked for (window closed, or the
// calculator's exit request): stop the calculator thread at its next statement
// end, close the files and the audio device, exit with code 0. Whoever comes
// first does it; a later caller waits for the process to end.
#include <atomic>
#include <cstdint>
#include <functional>

#include "host/host.h"
#include "host/window/message_boxes.h"

namespace host::window {

inline constexpr int64_t PARK_POLL_MS = 16;
// The calculator parks within a statement or two; this only guards against a
// thread that never comes back, so that the window can always be closed.
inline constexpr int64_t PARK_WAIT_LIMIT_MS = 5000;

class Shutdown {
public:
    using Action = std::function<void()>;
    using ExitProcess = std::function<void(int)>;

    // `exit_process` ends the process without running destructors (the
    // calculator thread is parked inside the host); tests pass their own.
    Shutdown(host::Host& host, WindowMessageBoxes& boxes, Action close_audio, ExitProcess exit_process,
             int64_t park_wait_limit_ms = PARK_WAIT_LIMIT_MS);

    void run();
    bool started() const { return started_.load(); }
    bool parked_in_time() const { return parked_in_time_.load(); }

private:
    host::Host& host_;
    WindowMessageBoxes& boxes_;
    Action close_audio_;
    ExitProcess exit_process_;
    int64_t park_wait_limit_ms_;
    std::atomic<bool> started_{false};
    std::atomic<bool> parked_in_time_{false};
    std::atomic<bool> finished_{false};
};

// Flushes the standard streams and ends the process at once with `code`.
[[noreturn]] void quick_exit_process(int code);

}  // namespace host::window
