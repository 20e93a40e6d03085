// Frames from snapshots: every cell's character and colours come out where a
// reader of the picture finds them; the cursor, blinking and the box.
#include <gtest/gtest.h>

#include "host/window/frame.h"
#include "host/window/palette.h"
#include "screen_reader.h"

namespace {

using namespace host::window;

// A font whose 256 pictures all differ, also from each other's inverse, and
// leave the cursor lines free.
Font distinct_font() {
    // Each glyph owns 16 consecutive bytes, one per pixel row, so glyph c starts at c * 16.
    Font f;
    for (int c = 0; c < 256; ++c) {
        uint8_t* g = &f.rows[static_cast<size_t>(c) * 16];
        // Row 0 holds the code and row 1 its complement, so no two glyphs share both rows.
        g[0] = static_cast<uint8_t>(c);
        g[1] = static_cast<uint8_t>(~c);
        // The 0x0F pattern in rows 2 to 13 turns into 0xF0 when inverted, so an inverted glyph
        // never matches any plain glyph.
        for (int y = 2; y < 14; ++y) g[y] = 0x0F;
        g[14] = g[15] = 0;
    }
    return f;
}

host::Snapshot blank_snapshot() {
    host::Snapshot s;
    // Every cell starts as a space drawn in colour 7 on colour 0.
    s.cells.fill(host::Cell{' ', 7, 0});
    return s;
}

// Row and column are 1-based on an 80-column grid; at(s, 4, 31) is index 3 * 80 + 30 = 270.
host::Cell& at(host::Snapshot& s, int row, int col) { return s.cells[static_cast<size_t>((row - 1) * 80 + col - 1)]; }

std::vector<wintest::ReadCell> read_back(const Frame& f, const Font& font) {
    // 80 columns of 8 pixels by 25 rows of 16 pixels, with 4 bytes per pixel.
    EXPECT_EQ(f.rgba.size(), size_t{640} * 400 * 4);
    return wintest::read_screen(font, [&](int x, int y) {
        const uint8_t* p = &f.rgba[(static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4];
        // The pixel is packed as 0xRRGGBB and the alpha byte is ignored.
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    });
}

TEST(Frame, EveryCellReadsBackWithItsColours) {
    const Font font = distinct_font();
    host::Snapshot s = blank_snapshot();
    // All 2000 cells (80 by 25) are set. Foreground cycles 0 to 15 and background 0 to 7 in steps
    // of 16 cells. A background equal to the foreground is moved up by one, so no glyph is
    // invisible: i = 17 gives fg 1 and bg 1, so bg becomes 2.
    for (int i = 0; i < 2000; ++i) {
        const auto fg = static_cast<uint8_t>(i % 16);
        auto bg = static_cast<uint8_t>((i / 16) % 8);
        if (bg == fg) bg = static_cast<uint8_t>((bg + 1) % 8);
        // i % 256 uses every glyph code several times.
        s.cells[static_cast<size_t>(i)] = host::Cell{static_cast<uint8_t>(i % 256), fg, bg};
    }
    Frame f;
    // No box is passed, and the blink phase is on.
    build_frame(s, std::nullopt, font, true, f);
    const auto cells = read_back(f, font);
    for (int i = 0; i < 2000; ++i) {
        const auto& want = s.cells[static_cast<size_t>(i)];
        const auto& got = cells[static_cast<size_t>(i)];
        ASSERT_EQ(got.ch, want.ch) << "cell " << i;
        ASSERT_EQ(got.fg, want.fg) << "cell " << i;
        ASSERT_EQ(got.bg, want.bg) << "cell " << i;
        ASSERT_FALSE(got.cursor);
    }
}

TEST(Frame, PixelsArePaletteColoursInByteOrder) {
    const Font font = distinct_font();
    host::Snapshot s = blank_snapshot();
    at(s, 1, 1) = host::Cell{0xFF, 14, 1};  // row 0 of glyph 255: all 8 pixels on
    Frame f;
    build_frame(s, std::nullopt, font, true, f);
    const uint8_t* p = f.rgba.data();
    // Bytes run R, G, B, A, with alpha fully opaque.
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_EQ(p[1], 0xFF);
    EXPECT_EQ(p[2], 0x55);
    EXPECT_EQ(p[3], 0xFF);
    // 640 * 4 bytes is exactly one pixel row lower, which is glyph row 1.
    const uint8_t* below = &f.rgba[640 * 4];  // row 1 of glyph 255: all off, background blue
    EXPECT_EQ(below[0], 0x00);
    EXPECT_EQ(below[1], 0x00);
    EXPECT_EQ(below[2], 0xAA);
}

TEST(Frame, CursorBlinksWhereTheLineInputShowsIt) {
    const Font font = distinct_font();
    host::Snapshot s = blank_snapshot();
    at(s, 4, 31) = host::Cell{'7', 7, 0};
    s.cursor_row = 4;
    s.cursor_col = 31;
    struct Case {
        bool visible, blink_on, cursor_seen;
    };
    // The cursor is expected only when it is both visible and in the on blink phase.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        s.cursor_visible = c.visible;
        Frame f;
        build_frame(s, std::nullopt, font, c.blink_on, f);
        const auto cells = read_back(f, font);
        // This is the 0-based index of row 4, column 31.
        const auto& cell = cells[3 * 80 + 30];
        EXPECT_EQ(cell.cursor, c.cursor_seen) << c.visible << c.blink_on;
        EXPECT_EQ(cell.ch, '7');
        EXPECT_EQ(cell.fg, 7);
        int cursors = 0;
        for (const auto& x : cells) cursors += x.cursor ? 1 : 0;
        // The cursor must show in at most that one cell and nowhere else.
        EXPECT_EQ(cursors, c.cursor_seen ? 1 : 0);
    }
}

TEST(Frame, CursorPositionOutsideTheScreenIsClamped) {
    const Font font = distinct_font();
    host::Snapshot s = blank_snapshot();
    s.cursor_visible = true;
    // Row 99 is clamped to 25 and column 81 to 80, giving the last cell, 24 * 80 + 79 = 1999.
    s.cursor_row = 99;
    s.cursor_col = 81;
    Frame f;
    build_frame(s, std::nullopt, font, true, f);
    EXPECT_TRUE(read_back(f, font)[24 * 80 + 79].cursor);
}

TEST(Frame, BlinkingColoursVanishInTheOffPhase) {
    const Font font = distinct_font();
    host::Snapshot s = blank_snapshot();
    // A foreground of 16 + 12 marks colour 12 as blinking.
    at(s, 2, 2) = host::Cell{'B', 16 + 12, 0};
    Frame on, off;
    build_frame(s, std::nullopt, font, true, on);
    build_frame(s, std::nullopt, font, false, off);
    EXPECT_EQ(read_back(on, font)[81].ch, 'B');
    EXPECT_EQ(read_back(on, font)[81].fg, 12);
    // A foreground of -1 means the reader found no foreground pixels, only the background.
    EXPECT_EQ(read_back(off, font)[81].fg, -1) << "only background";
}

TEST(Frame, BoxDrawnOverTheScreenWithoutTheCursor) {
    const Font font = distinct_font();
    host::Snapshot s = blank_snapshot();
    s.cursor_visible = true;
    s.cursor_row = 12;
    s.cursor_col = 40;
    s.title = "T";
    const BoxView box{"Unhandled Error #5", "Line: 1 (in main module)\nIllegal function call\nContinue?", true, 0};
    Frame f;
    // The cursor is visible here, yet an open box must still hide it.
    build_frame(s, box, font, true, f);
    EXPECT_EQ(f.title, "T");
    const auto cells = read_back(f, font);
    // layout_box supplies the same positions the frame used, so the checks follow its layout.
    const BoxLayout l = layout_box(box);
    EXPECT_EQ(wintest::row_text(cells, l.top).substr(static_cast<size_t>(l.left + 1), 18), "Unhandled Error #5");
    EXPECT_EQ(wintest::row_text(cells, l.buttons[0].row).substr(static_cast<size_t>(l.buttons[0].col - 1), 7), "< Yes >");
    for (const auto& c : cells) EXPECT_FALSE(c.cursor);
}

TEST(FrameExchange, DrawerGetsOnlyNewerFrames) {
    FrameExchange x;
    Frame mine, shown;
    // Nothing has been published yet, so there is nothing to take.
    EXPECT_FALSE(x.take_newest(shown));
    mine.title = "one";
    x.publish(mine);
    mine.title = "two";
    x.publish(mine);
    // Two publishes before one take leave only the second frame to hand over.
    ASSERT_TRUE(x.take_newest(shown));
    EXPECT_EQ(shown.title, "two") << "the newest, the older one skipped";
    // A frame already taken is not handed over again.
    EXPECT_FALSE(x.take_newest(shown));
    mine.title = "three";
    x.publish(mine);
    ASSERT_TRUE(x.take_newest(shown));
    EXPECT_EQ(shown.title, "three");
}

}  // namespace
