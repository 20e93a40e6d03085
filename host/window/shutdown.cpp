#include "host/window/shutdown.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace host::window {

Shutdown::Shutdown(host::Host& host, WindowMessageBoxes& boxes, Action close_audio, ExitProcess exit_process)
    : host_(host), boxes_(boxes), close_audio_(std::move(close_audio)), exit_process_(std::move(exit_process)) {}

void Shutdown::run() {
    if (started_.exchange(true)) {
        // The first caller ends the process; this one waits for that. (Only a
        // test's exit comes back, and then so does this call.)
        while (!finished_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(PARK_POLL_MS));
        return;
    }
    host_.request_stop();
    // A calculator thread that waits for a box answer would never reach a statement end.
    boxes_.close();
    int64_t waited = 0;
    while (!host_.parked() && waited < PARK_WAIT_LIMIT_MS) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PARK_POLL_MS));
        waited += PARK_POLL_MS;
    }
    parked_in_time_ = host_.parked();
    if (!parked_in_time_) std::fputs("orvane_lite: the calculation did not stop in time; ending anyway\n", stderr);
    host_.close_all_files();
    if (close_audio_) close_audio_();
    if (exit_process_) exit_process_(0);
    finished_ = true;
}

void quick_exit_process(int code) {
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace host::window
