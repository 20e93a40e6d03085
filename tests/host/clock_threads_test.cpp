// The virtual clock under several sleeping threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/clock.h"

namespace {

TEST(VirtualClockThreads, SleepsFromSeveralThreadsAllCount) {
    host::VirtualClock clock;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) clock.sleep_ms(3);
        });
    for (auto& th : threads) th.join();
    // Four threads each sleep 3 ms a thousand times, so 12000 ms must have passed in all; any
    // sleep lost between threads would leave the clock short.
    EXPECT_EQ(clock.now_ms(), 4 * 1000 * 3);
}

}  // namespace
