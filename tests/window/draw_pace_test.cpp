// How often the window looks for a frame: every draw period while frames come,
// slowly after a quiet second, and at once again on input.
#include <gtest/gtest.h>

#include "host/window/draw_pace.h"

namespace {

using host::window::DrawPace;
using host::window::DRAW_PERIOD_MS;
using host::window::QUIET_AFTER_MS;
using host::window::QUIET_DRAW_PERIOD_MS;

TEST(DrawPace, SlowsAfterAQuietSecondAndInputBringsItBack) {
    DrawPace pace;
    EXPECT_EQ(pace.after_look(true), DRAW_PERIOD_MS);
    // A second of looks that find nothing, then the slow pace.
    int quiet_ms = 0;
    while (quiet_ms < QUIET_AFTER_MS) {
        EXPECT_FALSE(pace.quiet());
        quiet_ms += pace.after_look(false);
    }
    EXPECT_TRUE(pace.quiet());
    EXPECT_EQ(pace.after_look(false), QUIET_DRAW_PERIOD_MS);
    // A frame brings the draw period back.
    EXPECT_EQ(pace.after_look(true), DRAW_PERIOD_MS);
    EXPECT_FALSE(pace.quiet());

    // Input while quiet asks for a look at once; input while busy needs none.
    while (!pace.quiet()) pace.after_look(false);
    EXPECT_TRUE(pace.on_input());
    EXPECT_FALSE(pace.quiet());
    EXPECT_EQ(pace.after_look(false), DRAW_PERIOD_MS);
    EXPECT_FALSE(pace.on_input());
}

}  // namespace
