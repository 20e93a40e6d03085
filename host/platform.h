#pragma once
// What the host needs from the machine beneath it, as small interfaces: the real
// program plugs in a monotonic clock, OpenAL and the window's message box; the tests
// plug in a virtual clock, a recording sound sink and scripted answers.
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

namespace host {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic clock.
    virtual int64_t now_ms() = 0;
    // Sleeps the calling thread; 0 gives up the rest of the time slice.
    virtual void sleep_ms(int64_t ms) = 0;
    // Waits until `woken()` holds or `ms` milliseconds have passed. `lock` holds
    // the mutex that guards what `woken` reads, and whoever changes that notifies
    // `cv`. This one sleeps the whole time unless `woken()` holds at once (a clock
    // whose time moves only when somebody sleeps has nothing better to do); the
    // machine's clock wakes at the notification.
    virtual void wait_for_event(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t ms,
                                const std::function<bool()>& woken) {
        (void)cv;
        if (woken()) return;
        lock.unlock();
        sleep_ms(ms);
        lock.lock();
    }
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
