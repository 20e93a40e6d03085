#include "host/window/shutdown.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace host::window {

Shutdown::Shutdown(host::Host& host, WindowMessageBoxes& boxes, Action close_audio, ExitProcess exit_process,
                   int64_t park_wait_limit_ms)
    : host_(host),
      boxes_(boxes),
      close_audio_(std::move(close_audio)),
      exit_process_(std::move(exit_process)),
      park_wait_limit_ms_(park_wait_limit_ms) {}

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
    while (!host_.parked() && waited < park_wait_limit_ms_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PARK_POLL_MS));
        waited += PARK_POLL_MS;
    }
    parked_in_time_ = host_.parked();
    if (parked_in_time_) {
        host_.close_all_files();
    } else if (host_.try_close_all_files()) {
        std::fputs("orvane_lite: the calculation did not stop in time; ending anyway\n", stderr);
    } else {
        // A write or read that the system does not complete holds the files. The
        // exit closes them all the same, and what was written is already in the system.
        std::fputs("orvane_lite: the calculation did not stop in time: a file operation does not complete; "
                   "ending anyway, the files as far as they were written\n",
                   stderr);
    }
    if (close_audio_) close_audio_();
    if (exit_process_) exit_process_(0);
    finished_ = true;
}

void quick_exit_process(int code) {
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace host::window
