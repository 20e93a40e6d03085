#include "host/window/housekeeping.h"

#include <chrono>

namespace host::window {

namespace {

bool same_box(const std::optional<BoxView>& a, const std::optional<BoxView>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->caption == b->caption && a->text == b->text && a->yes_no == b->yes_no && a->focus == b->focus);
}

bool blinks(const host::Snapshot& s) {
    for (const auto& cell : s.cells)
        if (cell.fg >= 16) return true;
    return false;
}

}  // namespace

bool Housekeeping::blinks(const Drawn& d) { return (d.snapshot.cursor_visible && !d.box) || window::blinks(d.snapshot); }

bool Housekeeping::same(const Drawn& a, const Drawn& b) {
    return a.blink_on == b.blink_on && a.snapshot.cursor_row == b.snapshot.cursor_row &&
           a.snapshot.cursor_col == b.snapshot.cursor_col && a.snapshot.cursor_visible == b.snapshot.cursor_visible &&
           a.snapshot.title == b.snapshot.title && a.snapshot.cells == b.snapshot.cells && same_box(a.box, b.box);
}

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
    Drawn now{host_.snapshot(), boxes_.view(), true};
    // The blink phase matters only while something on the screen blinks.
    if (blinks(now)) now.blink_on = (now_ms / CURSOR_BLINK_MS) % 2 == 0;
    if (drawn_ && same(*drawn_, now)) return;
    build_frame(now.snapshot, now.box, font_, now.blink_on, frame_);
    frames_.publish(frame_);
    drawn_ = std::move(now);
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
