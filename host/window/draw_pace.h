#pragma once
// How often the window looks for a new frame. A look wakes the whole main loop,
// so it comes every draw period only while frames come or the user is at the
// keys; after a quiet second it comes a few times a second. Input makes the next
// look come at once, so typing never waits for the slow pace.
#include <cstdint>

namespace host::window {

inline constexpr int DRAW_PERIOD_MS = 16;
inline constexpr int QUIET_DRAW_PERIOD_MS = 100;
inline constexpr int QUIET_AFTER_MS = 1000;

class DrawPace {
public:
    // After a look that did or did not find a new frame: the time to the next one.
    int after_look(bool took_frame) {
        if (took_frame) quiet_ms_ = 0;
        else if (quiet_ms_ < QUIET_AFTER_MS) quiet_ms_ += period();
        return period();
    }
    // A key, a click or a resize. True when the next look was far off: the caller
    // then schedules one a draw period from now (and drops the far one).
    bool on_input() {
        const bool was_quiet = quiet();
        quiet_ms_ = 0;
        return was_quiet;
    }
    bool quiet() const { return quiet_ms_ >= QUIET_AFTER_MS; }

private:
    int period() const { return quiet() ? QUIET_DRAW_PERIOD_MS : DRAW_PERIOD_MS; }
    int quiet_ms_ = 0;
};

}  // namespace host::window
