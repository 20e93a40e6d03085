/*
 * Implements the two clocks. The real clock reads the steady clock and makes the thread sleep. The
 * virtual clock keeps a millisecond counter that only sleeps and steps move forward, and each
 * advance runs the alarms whose time has come. Due alarms are taken off the list under a mutex and
 * called after it is released. Wall time comes from std::time on the real clock, and from a stored
 * value with a readability flag on the virtual one.
 */
#include "host/clock.h"

#include <chrono>
#include <thread>
#include <utility>

namespace host {

int64_t RealClock::now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::sleep_ms(int64_t ms) {
    // A zero or negative sleep does not sleep; it only yields the processor.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else std::this_thread::yield();
}

void RealClock::wait_for_event(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t ms,
                               const std::function<bool()>& woken) {
    cv.wait_for(lock, std::chrono::milliseconds(ms), woken);
}

bool RealClock::wall_time(std::time_t& out) {
    out = std::time(nullptr);
    // std::time gives -1 when the time cannot be read, and that is reported as false.
    return out != static_cast<std::time_t>(-1);
}

int64_t VirtualClock::now_ms() { return now_.load(); }

void VirtualClock::sleep_ms(int64_t ms) {
    if (ms > 0) {
        // The virtual time jumps at once. For example, from 1000 a sleep of 250 reaches 1250, and
        // an alarm set at 1200 runs here on the sleeping thread.
        now_.fetch_add(ms);
        run_due_alarms();
    }
    std::this_thread::yield();
}

void VirtualClock::step(int64_t ms) {
    now_.fetch_add(ms);
    run_due_alarms();
}

bool VirtualClock::wall_time(std::time_t& out) {
    out = wall_.load();
    return wall_readable_.load();
}

void VirtualClock::set_wall_time(std::time_t t, bool readable) {
    wall_.store(t);
    wall_readable_.store(readable);
}

void VirtualClock::at(int64_t at_ms, std::function<void()> action) {
    {
        std::lock_guard lock(alarms_mutex_);
        alarms_.push_back(Alarm{at_ms, std::move(action)});
        have_alarms_.store(true);
    }
    // An alarm set at or before the current time runs at once, on the thread that set it.
    run_due_alarms();
}

void VirtualClock::run_due_alarms() {
    // Without this flag, every sleep would take the mutex even when no alarm is waiting.
    if (!have_alarms_.load()) return;
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(alarms_mutex_);
        const int64_t now = now_.load();
        for (auto it = alarms_.begin(); it != alarms_.end();) {
            if (it->at_ms <= now) {
                due.push_back(std::move(it->action));
                it = alarms_.erase(it);
            } else {
                ++it;
            }
        }
        have_alarms_.store(!alarms_.empty());
    }
    // Outside the lock: an action may set another alarm.
    for (auto& action : due) action();
}

}  // namespace host
