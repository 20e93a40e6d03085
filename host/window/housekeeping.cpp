#include "host/window/housekeeping.h"

#include <pthread.h>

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
    : host_(host), boxes_(boxes), font_(font), frames_(frames), shutdown_(shutdown) {
    boxes_.set_change_listener([this] { host_.display_changed(); });
}

Housekeeping::~Housekeeping() {
    stop();
    boxes_.set_change_listener(nullptr);
}

void Housekeeping::start() {
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "housekeeping");
        loop();
    });
}

void Housekeeping::stop() {
    stop_ = true;
    host_.display_changed();  // ends an idle wait
    if (thread_.joinable()) thread_.join();
}

bool Housekeeping::step(int64_t now_ms) {
    if (host_.exit_requested.load()) {
        shutdown_.run();
        return false;
    }
    Drawn now{host_.snapshot(), boxes_.view(), true};
    // The blink phase matters only while something on the screen blinks.
    if (blinks(now)) now.blink_on = (now_ms / CURSOR_BLINK_MS) % 2 == 0;
    if (drawn_ && same(*drawn_, now)) return false;
    build_frame(now.snapshot, now.box, font_, now.blink_on, frame_);
    frames_.publish(frame_);
    drawn_ = std::move(now);
    return true;
}

void Housekeeping::loop() {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto next = start;
    for (;;) {
        // Taken before the round, so a change during it is not missed; and before
        // the look at the stop flag: stop() sets the flag, then moves the version,
        // so a stop that this look misses moves it after `seen` and cuts the wait short.
        const uint64_t seen = host_.display_version();
        if (stop_.load()) break;
        const auto now = clock::now();
        const int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
        const bool built = step(now_ms);
        if (shutdown_.started()) break;
        if (built) {
            // Changes come in bursts (a page being printed): one frame a period.
            next += std::chrono::milliseconds(FRAME_PERIOD_MS);
            if (next < now) next = now;
            std::this_thread::sleep_until(next);
        } else {
            // Nothing new: sleep until something changes, or the blink phase turns.
            const int64_t wait_ms =
                drawn_ && blinks(*drawn_) ? CURSOR_BLINK_MS - now_ms % CURSOR_BLINK_MS : IDLE_LOOK_MS;
            host_.wait_display_change(seen, wait_ms);
            next = clock::now();
        }
    }
}

}  // namespace host::window
