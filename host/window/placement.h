#pragma once
// Where the 640x400 text screen sits in a window of any size: scaled by the
// largest whole number that fits (at least 1), centred, so that every character
// cell stays a crisp block of pixels.
#include "host/window/frame.h"

namespace host::window {

struct Placement {
    int scale = 1;
    int left = 0, top = 0;  // window pixels from the top-left corner
};

Placement place_screen(int window_width, int window_height);

struct CellPosition {
    int row = 0, col = 0;  // 1-based; 0 when the pixel lies outside the text screen
};

// The character cell under a window pixel (x to the right, y down from the top left).
CellPosition cell_at(const Placement& placement, int x, int y);

}  // namespace host::window
