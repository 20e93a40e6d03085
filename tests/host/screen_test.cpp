// The 80x25 screen as a user sees it: where text lands, when the cursor is held
// after column 80, which rows scroll, and what a clear leaves.
#include <gtest/gtest.h>

#include <string>

#include "host/screen.h"

namespace {

using host::Screen;

// On an all-blank row, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
// erased and the result is "".
std::string trimmed(const Screen& s, int row) {
    std::string t = s.row_text(row);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// One print: text, line-end flag.
struct Put {
    std::string text;
    bool line_end;
};

// This is the expected state after the prints: the 1-based cursor row and column, whether the
// cursor is held in column 80, and the trimmed text of rows 1 and 2.
struct CursorCase {
    const char* name;
    std::vector<Put> puts;
    int row, col;
    bool held;
    std::string row1, row2;
};

class CursorAfterPrints : public testing::TestWithParam<CursorCase> {};

TEST_P(CursorAfterPrints, LandsWhereTheUserSeesIt) {
    const CursorCase& c = GetParam();
    Screen s;
    for (const Put& p : c.puts) s.put_text(p.text, p.line_end);
    EXPECT_EQ(s.row(), c.row);
    EXPECT_EQ(s.col(), c.col);
    EXPECT_EQ(s.held(), c.held);
    EXPECT_EQ(trimmed(s, 1), c.row1);
    EXPECT_EQ(trimmed(s, 2), c.row2);
}

const std::string A75(75, 'a');
const std::string A80(80, 'a');

// 75 + 5 characters end in column 80, and the cursor stays there, held, until more text or a line
// end moves it; a line end then moves just one row. Both \n and \r start a new row, so "e" lands
// on row 3. The form feed clears the screen and "e" goes to 1,1; the split literal keeps 'e' out
// of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Column80, CursorAfterPrints,
    testing::Values(
        CursorCase{"plain", {{"abc", false}}, 1, 4, false, "abc", ""},
        CursorCase{"line_end", {{"abc", true}}, 2, 1, false, "abc", ""},
        CursorCase{"last_char_in_80_holds", {{A75, false}, {"bcdef", false}}, 1, 80, true, A75 + "bcdef", ""},
        CursorCase{"next_text_starts_new_row", {{A80, false}, {"X", false}}, 2, 2, false, A80, "X"},
        CursorCase{"empty_text_keeps_hold", {{A80, false}, {"", false}}, 1, 80, true, A80, ""},
        CursorCase{"empty_line_end_releases_once", {{A80, false}, {"", true}}, 2, 1, false, A80, ""},
        CursorCase{"line_end_not_doubled", {{A80, true}}, 2, 1, false, A80, ""},
        CursorCase{"wrap_inside_text", {{A80 + "bc", false}}, 2, 3, false, A80, "bc"},
        CursorCase{"two_items_meet_in_80", {{A75, false}, {"12345", false}, {"6", true}}, 3, 1, false,
                   A75 + "12345", "6"},
        CursorCase{"line_feed_and_cr", {{"ab\ncd\re", false}}, 3, 2, false, "ab", "cd"},
        CursorCase{"form_feed_clears", {{"ab", true}, {"cd\x0c" "e", false}}, 1, 2, false, "e", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Screen, EscAndOtherBytesAreShownAsGlyphsBelIsNot) {
    Screen s;
    // BEL is neither stored nor does it advance the cursor, so 'b' takes column 5 and the cursor
    // ends in 6. ESC, 0x01 and 0xdb each take a cell as a glyph.
    s.put_text("a\x1b\x01\xdb\a" "b", false);
    EXPECT_EQ(s.at(1, 1).ch, 'a');
    EXPECT_EQ(s.at(1, 2).ch, 27);
    EXPECT_EQ(s.at(1, 3).ch, 1);
    EXPECT_EQ(s.at(1, 4).ch, 0xdb);
    EXPECT_EQ(s.at(1, 5).ch, 'b');
    EXPECT_EQ(s.col(), 6);
}

struct FitCase {
    const char* name;
    int start_col;
    bool start_held;
    size_t length;
    int row_after, col_after;  // cursor after the fit, before the print
};

class MakeFit : public testing::TestWithParam<FitCase> {};

// An item moves to the start of the next row only when col + length - 1 exceeds 80, and never from
// column 1 or from a held cursor. At column 80, one character gives 80 and stays, two give 81 and
// move, and an empty item gives 79.
TEST_P(MakeFit, MovesOnlyAnItemThatWouldRunPastColumn80) {
    const FitCase& c = GetParam();
    Screen s;
    if (c.start_held) {
        s.put_text(A80, false);
    } else {
        // Positions are 1-based, and locate reports a bad one with false.
        ASSERT_TRUE(s.locate(1, c.start_col));
    }
    s.make_fit(std::string(c.length, 'x'));
    EXPECT_EQ(s.row(), c.row_after);
    EXPECT_EQ(s.col(), c.col_after);
}

INSTANTIATE_TEST_SUITE_P(
    Items, MakeFit,
    testing::Values(FitCase{"fits_to_80", 71, false, 10, 1, 71},   // 71 + 10 - 1 = 80
                    FitCase{"one_too_long", 71, false, 11, 2, 1},  // 81 > 80
                    FitCase{"column_1_never_moves", 1, false, 200, 1, 1},
                    FitCase{"held_never_moves", 80, true, 5, 1, 80},
                    FitCase{"empty_item_at_80", 80, false, 0, 1, 80},
                    FitCase{"one_char_at_80", 80, false, 1, 1, 80},
                    FitCase{"two_chars_at_80", 80, false, 2, 2, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// "abc" leaves the cursor in column 4, and 4 + 100 - 1 > 80, so the item moves to row 2. It then
// wraps: 80 characters there and 20 on row 3, with the cursor in column 21.
TEST(Screen, ItemLongerThan80IsMovedThenWraps) {
    Screen s;
    s.put_text("abc", false);
    const std::string item(100, 'x');
    s.make_fit(item);
    s.put_text(item, false);
    EXPECT_EQ(trimmed(s, 1), "abc");
    EXPECT_EQ(trimmed(s, 2), std::string(80, 'x'));
    EXPECT_EQ(trimmed(s, 3), std::string(20, 'x'));
    EXPECT_EQ(s.row(), 3);
    EXPECT_EQ(s.col(), 21);
}

// Rows "r01".."r24" and "bottom" on row 25, all in colour 7 on 0.
Screen numbered_screen() {
    Screen s;
    // Every row is printed without a line end, so filling the screen, row 25 included, scrolls
    // nothing.
    for (int r = 1; r <= 24; ++r) {
        EXPECT_TRUE(s.locate(r, 1));
        s.put_text((r < 10 ? "r0" : "r") + std::to_string(r), false);
    }
    EXPECT_TRUE(s.locate(25, 1));
    s.put_text("bottom", false);
    return s;
}

void expect_scrolled_once(const Screen& s) {
    // After one scroll, r01 is gone and rows 1 to 23 hold r02 to r24. Row 24 is new and blank, row
    // 25 is untouched, and the cursor is at 24,1.
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(trimmed(s, r), (r + 1 < 10 ? "r0" : "r") + std::to_string(r + 1)) << r;
    EXPECT_EQ(trimmed(s, 24), "");
    EXPECT_EQ(trimmed(s, 25), "bottom");
    EXPECT_EQ(s.row(), 24);
    EXPECT_EQ(s.col(), 1);
}

struct ScrollCase {
    const char* name;
    int row, col;
    std::string text;  // printed there, with line end
};

class Scrolling : public testing::TestWithParam<ScrollCase> {};

TEST_P(Scrolling, RowsOneTo24ScrollRow25Never) {
    const ScrollCase& c = GetParam();
    Screen s = numbered_screen();
    // The colours are set before the line end, so the row the scroll brings in takes them.
    s.set_colors(14, 1);
    ASSERT_TRUE(s.locate(c.row, c.col));
    s.put_text(c.text, true);
    expect_scrolled_once(s);
    // The new row 24 is blank in the colours current at the scroll.
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(s.at(24, col), (host::Cell{' ', 14, 1})) << col;
}

// A line end on row 25 also scrolls only rows 1 to 24 and puts the cursor on 24. From column 80
// after a locate, where the cursor is not held, a line end still scrolls only once.
INSTANTIATE_TEST_SUITE_P(
    NewLines, Scrolling,
    testing::Values(ScrollCase{"line_end_on_row_24", 24, 4, ""},
                    ScrollCase{"line_end_on_row_25", 25, 7, ""},
                    ScrollCase{"line_end_from_column_80", 24, 80, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Screen, WritingPastColumn80OfRow25ContinuesOnRow24) {
    Screen s = numbered_screen();
    ASSERT_TRUE(s.locate(25, 79));
    s.put_text("xyZ", false);
    // "xy" overwrite columns 79-80 of row 25; "Z" goes to the new row 24.
    EXPECT_EQ(trimmed(s, 25), "bottom" + std::string(72, ' ') + "xy");
    EXPECT_EQ(trimmed(s, 24), "Z");
    // r24 moved up to row 23 and r01 left the top, so row 1 holds r02.
    EXPECT_EQ(trimmed(s, 23), "r24");
    EXPECT_EQ(trimmed(s, 1), "r02");
}

TEST(Screen, NewLineBelowRow24NeverUsesRow25) {
    Screen s = numbered_screen();
    ASSERT_TRUE(s.locate(24, 1));
    // Each newline from row 24 scrolls; after 30 the cursor is still on 24 and row 25 still reads
    // "bottom".
    for (int i = 0; i < 30; ++i) s.newline();
    EXPECT_EQ(s.row(), 24);
    EXPECT_EQ(trimmed(s, 25), "bottom");
}

TEST(Screen, ClsBlanksAll25RowsInCurrentColours) {
    Screen s = numbered_screen();
    s.set_colors(3, 5);
    // Every cell becomes a blank in the current colours, the cursor goes to 1,1 and any hold is
    // released.
    s.cls();
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(s.at(r, c), (host::Cell{' ', 3, 5})) << r << "," << c;
    EXPECT_EQ(s.row(), 1);
    EXPECT_EQ(s.col(), 1);
    EXPECT_FALSE(s.held());
}

TEST(Screen, LocateKeepsTheCursorOnBadPositions) {
    Screen s;
    s.put_text(A80, false);  // held at 1,80
    // Row 0, row 26, column 0, column 81 and negative values are each refused, with the cursor and
    // the hold left as they were.
    for (auto [r, c] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-5, -5}}) {
        EXPECT_FALSE(s.locate(r, c));
        EXPECT_EQ(s.row(), 1);
        EXPECT_EQ(s.col(), 80);
        EXPECT_TRUE(s.held());
    }
    // 25,80 is the last valid cell. A valid locate releases the hold, so 'q' is written there
    // instead of on a new row.
    EXPECT_TRUE(s.locate(25, 80));
    EXPECT_FALSE(s.held());
    s.put_text("q", false);
    EXPECT_EQ(s.at(25, 80).ch, 'q');
}

TEST(Screen, BottomRowAloneScrollsAtTheEnd) {
    Screen s = numbered_screen();
    s.set_colors(12, 0);
    // With this mode on, cls blanks only row 25 in the current colours and puts the cursor at
    // 25,1, while rows 1 to 24 keep their text.
    s.set_bottom_row_only_scrolling(true);
    s.cls();
    EXPECT_EQ(trimmed(s, 25), "");
    EXPECT_EQ(s.at(25, 1).fg, 12);
    EXPECT_EQ(s.row(), 25);
    EXPECT_EQ(s.col(), 1);
    s.put_text("Press any key to continue", false);
    EXPECT_EQ(trimmed(s, 25), "Press any key to continue");
    // 25 + 60 = 85 characters run past column 80, so the text wraps and then the line end moves on
    // again, each time scrolling row 25 alone. Row 25 ends blank and rows 1 to 24 are unchanged.
    s.put_text(std::string(60, 'z'), true);  // wraps and scrolls only row 25
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(trimmed(s, r), (r < 10 ? "r0" : "r") + std::to_string(r)) << r;
    EXPECT_EQ(trimmed(s, 25), "");
    EXPECT_EQ(s.row(), 25);
}

}  // namespace
