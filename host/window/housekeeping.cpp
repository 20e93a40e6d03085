#include "host/window/housekeeping.h"

#include <chrono>

namespace host::window {

Housekeeping::Housekeeping(host::Host& host, WindowMessageBoxes& boxes, const Font& font, FrameExchange& frames,
                           Shutdown& shutdown)
    : host_(host), boxes_(boxes), font_(font), frames_(frames), shutdown_(shutdown) {}

Housekeeping::~Housekeeping() { stop(); }

void Housekeeping::start() { thread_ = std::thread([this] { loop(); }); }

void Housekeeping::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void Housekeeping::step(int64_t now_ms) {
    if (host_.exit_requested.load()) {
        shutdown_.run();
        return;
    }
    const bool blink_on = (now_ms / CURSOR_BLINK_MS) % 2 == 0;
    build_frame(host_.snapshot(), boxes_.view(), font_, blink_on, frame_);
    frames_.publish(frame_);
}

void Housekeeping::loop() {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto next = start;
    while (!stop_.load()) {
        const auto now = clock::now();
        step(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
        if (shutdown_.started()) break;
        next += std::chrono::milliseconds(FRAME_PERIOD_MS);
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    }
}

}  // namespace host::window
