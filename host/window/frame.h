#pragma once
// A display frame: the text screen as 640x400 pixels of the VGA palette, built
// from a snapshot of the host by the housekeeping thread, shown by the main thread.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/window/message_box_view.h"
#include "host/window/psf_font.h"

namespace host::window {

inline constexpr int FRAME_WIDTH = SCREEN_COLS * GLYPH_WIDTH;    // 640
inline constexpr int FRAME_HEIGHT = SCREEN_ROWS * GLYPH_HEIGHT;  // 400
// The text cursor: the two bottom scan lines of its cell, as on a VGA card.
inline constexpr int CURSOR_FIRST_LINE = 14;

struct Frame {
    // Row-major from the top; each pixel R, G, B, A bytes in memory order.
    std::vector<uint8_t> rgba;
    std::string title;
    uint64_t serial = 0;
};

// blink_on: the phase of the blinking cursor (and of characters of colours 16-31).
void build_frame(const Snapshot& snapshot, const std::optional<BoxView>& box, const Font& font, bool blink_on,
                 Frame& out);

// Two frames between a builder thread and a drawing thread: the builder fills
// its own frame and swaps it in; the drawer swaps the newest one out. The swaps
// exchange buffers, so neither side copies pixels under the lock.
class FrameExchange {
public:
    // Hands over `frame` (its serial set here) and takes back an old buffer to refill.
    void publish(Frame& frame);
    // Swaps in the newest frame when it is newer than `frame`; false when nothing new.
    bool take_newest(Frame& frame);

private:
    std::mutex mutex_;
    Frame ready_;
    uint64_t next_serial_ = 1;
};

}  // namespace host::window
