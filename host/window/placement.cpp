/*
 * Fits the 640x400 text screen into a window at the largest whole scale and centres it. It then
 * maps a window pixel back through that placement to a 1-based character cell.
 */
#include "host/window/placement.h"

#include <algorithm>

namespace host::window {

Placement place_screen(int window_width, int window_height) {
    Placement p;
    // For example, a 1400x900 window gives scale min(2, 2) = 2 and left (1400 - 1280) / 2 = 60.
    p.scale = std::max(1, std::min(window_width / FRAME_WIDTH, window_height / FRAME_HEIGHT));
    p.left = std::max(0, (window_width - FRAME_WIDTH * p.scale) / 2);
    p.top = std::max(0, (window_height - FRAME_HEIGHT * p.scale) / 2);
    return p;
}

CellPosition cell_at(const Placement& placement, int x, int y) {
    if (x < placement.left || y < placement.top) return {};
    const int fx = (x - placement.left) / placement.scale;
    const int fy = (y - placement.top) / placement.scale;
    if (fx >= FRAME_WIDTH || fy >= FRAME_HEIGHT) return {};
    return {fy / GLYPH_HEIGHT + 1, fx / GLYPH_WIDTH + 1};
}

}  // namespace host::window
