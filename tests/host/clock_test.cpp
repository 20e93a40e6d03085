// The two clocks: the real one wakes an event wait at its notification, the
// virtual one moves only by sleeps and steps, from any number of threads.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/clock.h"

namespace {

TEST(RealClock, AnEventWaitEndsAtTheNotificationOrAfterItsTime) {
    host::RealClock clock;
    std::mutex mutex;
    std::condition_variable cv;
    bool flag = false;
    std::unique_lock lock(mutex);

    // Nobody notifies: the whole time passes.
    const int64_t first = clock.now_ms();
    clock.wait_for_event(lock, cv, 30, [&] { return flag; });
    EXPECT_GE(clock.now_ms() - first, 30);

    // A notification ends a long wait at once.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            std::lock_guard set(mutex);
            flag = true;
        }
        cv.notify_all();
    });
    const auto start = std::chrono::steady_clock::now();
    clock.wait_for_event(lock, cv, 60000, [&] { return flag; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(flag);
    lock.unlock();
    other.join();
    std::time_t t;
    EXPECT_TRUE(clock.wall_time(t));
}

TEST(VirtualClock, AnEventWaitSleepsItsTimeUnlessWokenAlready) {
    host::VirtualClock clock;
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock lock(mutex);
    bool flag = false;
    // An alarm may change the flag while the clock moves: the lock is free then.
    clock.at(10, [&] {
        std::lock_guard set(mutex);
        flag = true;
    });
    clock.wait_for_event(lock, cv, 16, [&] { return flag; });
    EXPECT_EQ(clock.now_ms(), 16);
    EXPECT_TRUE(flag);
    clock.wait_for_event(lock, cv, 16, [&] { return flag; });
    EXPECT_EQ(clock.now_ms(), 16);
}

TEST(VirtualClock, SleepsAndStepsMoveItAlarmsFireOnce) {
    host::VirtualClock clock;
    int fired = 0;
    clock.at(25, [&] { ++fired; });
    clock.sleep_ms(0);
    EXPECT_EQ(clock.now_ms(), 0);
    clock.sleep_ms(20);
    EXPECT_EQ(fired, 0);
    clock.sleep_ms(9);
    EXPECT_EQ(clock.now_ms(), 29);
    EXPECT_EQ(fired, 1);
    clock.step(-100);
    clock.sleep_ms(200);
    EXPECT_EQ(clock.now_ms(), 129);
    EXPECT_EQ(fired, 1);
}

}  // namespace
