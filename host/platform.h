#pragma once
// What the host needs from the machine beneath it, as small interfaces: the real
// program plugs in a monotonic clock, OpenAL and the window's message box; the tests
// plug in a virtual clock, a recording sound sink and scripted answers.
#include <cstdint>
#include <ctime>
#include <string>

namespace host {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic clock.
    virtual int64_t now_ms() = 0;
    // Sleeps the calling thread; 0 gives up the rest of the time slice.
    virtual void sleep_ms(int64_t ms) = 0;
    // The wall-clock time for the date and time texts; false when it cannot be read.
    virtual bool wall_time(std::time_t& out) = 0;
};

class SoundSink {
public:
    virtual ~SoundSink() = default;
    // Queues the 783.99 Hz, 0.2 s tone and returns at once.
    virtual void play_beep() = 0;
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A modal box with Yes and No; true for Yes.
    virtual bool yes_no(const std::string& caption, const std::string& text) = 0;
    // A modal box with OK only.
    virtual void ok(const std::string& caption, const std::string& text) = 0;
};

}  // namespace host
