#pragma once
// The housekeeping thread: it builds a frame from the host's screen (and the
// message box, if one is up) and hands it to the window, at most one every 32 ms
// while things change and none while nothing does; it also notices the
// calculator's exit request and ends the process.
#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

#include "host/host.h"
#include "host/window/frame.h"
#include "host/window/message_boxes.h"
#include "host/window/shutdown.h"

namespace host::window {

inline constexpr int64_t FRAME_PERIOD_MS = 32;
inline constexpr int64_t CURSOR_BLINK_MS = 250;  // on, then off, as long each
// While nothing changes the thread sleeps until something does; it still looks
// this often, for an exit request that came without a word.
inline constexpr int64_t IDLE_LOOK_MS = 1000;

class Housekeeping {
public:
    Housekeeping(host::Host& host, WindowMessageBoxes& boxes, const Font& font, FrameExchange& frames,
                 Shutdown& shutdown);
    ~Housekeeping();
    Housekeeping(const Housekeeping&) = delete;
    Housekeeping& operator=(const Housekeeping&) = delete;

    // Needs no window: frames wait in the exchange until one takes them. Throws
    // what std::thread throws.
    void start();
    void stop();  // joins the thread
    // One round: the exit check, then a frame for the time `now_ms` unless
    // nothing on the screen has changed since the last one. True when it built one.
    bool step(int64_t now_ms);

private:
    void loop();

    host::Host& host_;
    WindowMessageBoxes& boxes_;
    const Font& font_;
    FrameExchange& frames_;
    Shutdown& shutdown_;
    Frame frame_;
    // What the last frame was built from: an unchanged screen needs no new frame.
    struct Drawn {
        host::Snapshot snapshot;
        std::optional<BoxView> box;
        bool blink_on = false;
    };
    std::optional<Drawn> drawn_;
    static bool same(const Drawn& a, const Drawn& b);
    static bool blinks(const Drawn& d);
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace host::window
