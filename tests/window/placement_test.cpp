// The text screen in windows of any size: whole-number scales, centred, and the
// cell under a mouse pixel.
#include <gtest/gtest.h>

#include "host/window/placement.h"

namespace {

using namespace host::window;

// The largest whole scale s with 640*s within w and 400*s within h, never below 1; the leftover is
// halved and rounded down. For 1920x1080, s is 2, left is (1920-1280)/2 = 320 and top is
// (1080-800)/2 = 140. For 1279x799, 639/2 gives 319. Windows smaller than 640x400 stay at scale 1,
// placed at 0,0.
TEST(Placement, LargestWholeScaleThatFitsCentred) {
    struct Case {
        int w, h, scale, left, top;
    };
    const Case cases[] = {
        {640, 400, 1, 0, 0},     {641, 401, 1, 0, 0},      {1279, 799, 1, 319, 199},
        {1280, 800, 2, 0, 0},    {1300, 820, 2, 10, 10},   {1920, 1080, 2, 320, 140},
        {1920, 1200, 3, 0, 0},   {2000, 800, 2, 360, 0},   {300, 200, 1, 0, 0},
        {1, 1, 1, 0, 0},         {0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const Placement p = place_screen(c.w, c.h);
        EXPECT_EQ(p.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(p.left, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(p.top, c.top) << c.w << "x" << c.h;
    }
}

// Cells are 8*scale by 16*scale pixels, counted from left and top. At 1300x820 (scale 2, offsets
// 10): x 25 gives (25-10)/16+1 = column 1, and y 42 gives (42-10)/32+1 = row 2. Any pixel outside
// the 80 by 25 cells, on any side, gives 0,0.
TEST(Placement, PixelToCell) {
    struct Case {
        int w, h, x, y, row, col;
    };
    const Case cases[] = {
        {640, 400, 0, 0, 1, 1},        {640, 400, 7, 15, 1, 1},      {640, 400, 8, 16, 2, 2},
        {640, 400, 639, 399, 25, 80},  {640, 400, 640, 0, 0, 0},     {640, 400, -1, 5, 0, 0},
        {1300, 820, 9, 10, 0, 0},      {1300, 820, 10, 10, 1, 1},    {1300, 820, 25, 42, 2, 1},    {1300, 820, 26, 41, 1, 2},
        {1300, 820, 1289, 809, 25, 80}, {1300, 820, 1290, 809, 0, 0},
    };
    for (const Case& c : cases) {
        const CellPosition cell = cell_at(place_screen(c.w, c.h), c.x, c.y);
        EXPECT_EQ(cell.row, c.row) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
        EXPECT_EQ(cell.col, c.col) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    }
}

}  // namespace
