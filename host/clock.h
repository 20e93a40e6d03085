#pragma once
// The two clocks the host runs on: the machine's monotonic clock for the program,
// and a virtual clock for tests, on which a sleep costs no real time.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <vector>

#include "host/platform.h"

namespace host {

class RealClock final : public Clock {
public:
    int64_t now_ms() override;
    void sleep_ms(int64_t ms) override;
    void wait_for_event(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t ms,
                        const std::function<bool()>& woken) override;
    bool wall_time(std::time_t& out) override;
};

// Virtual milliseconds that move only when somebody sleeps: a sleep advances the
// time at once and yields the processor. Safe to use from several threads.
class VirtualClock final : public Clock {
public:
    int64_t now_ms() override;
    void sleep_ms(int64_t ms) override;
    bool wall_time(std::time_t& out) override;

    // Moves the monotonic time by `ms` (negative: the clock steps back).
    void step(int64_t ms);
    // The wall-clock time the date and time texts read; `readable` false makes it fail.
    void set_wall_time(std::time_t t, bool readable = true);
    // Runs `action` on the sleeping thread once the virtual time reaches `at_ms`.
    void at(int64_t at_ms, std::function<void()> action);

private:
    void run_due_alarms();

    std::atomic<int64_t> now_{0};
    std::atomic<std::time_t> wall_{1562245530};  // 07-04-2019 13:05:30 UTC
    std::atomic<bool> wall_readable_{true};
    struct Alarm {
        int64_t at_ms;
        std::function<void()> action;
    };
    std::mutex alarms_mutex_;
    std::vector<Alarm> alarms_;
    std::atomic<bool> have_alarms_{false};
};

}  // namespace host
