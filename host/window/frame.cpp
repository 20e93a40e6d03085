/*
 * Turns a host snapshot into pixels and passes finished frames between threads. build_frame copies
 * the screen's cells, lays any message box over the copy, then paints every cell through
 * fill_cell. FrameExchange trades whole Frame objects under one mutex, and its serials tell the
 * drawer whether the frame it holds is already the newest.
 */
#include "host/window/frame.h"

#include <algorithm>
#include <utility>

#include "host/window/palette.h"

namespace host::window {

namespace {

void fill_cell(const Cell& cell, const Font& font, bool blink_on, bool cursor, uint8_t* frame_top_left) {
    const uint32_t fg = VGA_PALETTE[cell.fg & 15u];
    const uint32_t bg = VGA_PALETTE[cell.bg & 15u];
    // A foreground of 16 or more blinks: in the off phase the glyph is left out and only the
    // background shows, though the cursor lines still draw.
    const bool hidden = cell.fg >= 16 && !blink_on;
    for (int y = 0; y < GLYPH_HEIGHT; ++y) {
        uint8_t* p = frame_top_left + static_cast<size_t>(y) * FRAME_WIDTH * 4;
        const bool cursor_line = cursor && y >= CURSOR_FIRST_LINE;
        for (int x = 0; x < GLYPH_WIDTH; ++x, p += 4) {
            const bool on = cursor_line || (!hidden && font.pixel(cell.ch, x, y));
            const uint32_t c = on ? fg : bg;
            // The palette entry's bits 16-23 become R, bits 8-15 G and bits 0-7 B; alpha is always
            // opaque.
            p[0] = static_cast<uint8_t>(c >> 16);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c);
            p[3] = 255;
        }
    }
}

}  // namespace

void build_frame(const Snapshot& snapshot, const std::optional<BoxView>& box, const Font& font, bool blink_on,
                 Frame& out) {
    // Every pixel is rewritten below, so a buffer handed back by the exchange needs no clearing.
    out.rgba.resize(static_cast<size_t>(FRAME_WIDTH) * FRAME_HEIGHT * 4);
    out.title = snapshot.title;
    // A copy, so the box is never drawn into the snapshot itself.
    auto cells = snapshot.cells;
    if (box) draw_box(*box, cells);
    // While a box is up, the keys belong to it: no text cursor.
    const bool cursor = snapshot.cursor_visible && blink_on && !box;
    // Clamped so a position off the screen still puts the cursor on an edge cell.
    const int cursor_row = std::clamp(snapshot.cursor_row, 1, SCREEN_ROWS);
    const int cursor_col = std::clamp(snapshot.cursor_col, 1, SCREEN_COLS);
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            uint8_t* top_left = out.rgba.data() +
                                (static_cast<size_t>(r - 1) * GLYPH_HEIGHT * FRAME_WIDTH + static_cast<size_t>(c - 1) * GLYPH_WIDTH) * 4;
            fill_cell(cells[static_cast<size_t>((r - 1) * SCREEN_COLS + (c - 1))], font, blink_on,
                      cursor && r == cursor_row && c == cursor_col, top_left);
        }
    }
}

void FrameExchange::publish(Frame& frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    frame.serial = next_serial_++;
    std::swap(frame, ready_);
}

bool FrameExchange::take_newest(Frame& frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    // After a swap the exchange holds the drawer's older frame, so a second call returns false
    // until publish brings a higher serial; before any publish both serials are 0.
    if (ready_.serial <= frame.serial) return false;
    std::swap(frame, ready_);
    return true;
}

}  // namespace host::window
