// The two clocks: the real one never lets a zero sleep spin, the virtual one moves
// only by sleeps and steps, from any number of threads.
#include <gtest/gtest.h>

#include <chrono>

#include "host/clock.h"

namespace {

TEST(RealClock, ZeroSleepStillGivesUpAboutAMillisecond) {
    host::RealClock clock;
    const auto start = std::chrono::steady_clock::now();
    const int64_t first = clock.now_ms();
    for (int i = 0; i < 20; ++i) clock.sleep_ms(0);
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_GE(spent, std::chrono::milliseconds(20));
    EXPECT_GE(clock.now_ms() - first, 20);
    std::time_t t;
    EXPECT_TRUE(clock.wall_time(t));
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
