// The modal box: its layout over the text screen, its keys and clicks.
#include <gtest/gtest.h>

#include <string>

#include "host/window/message_box_view.h"

namespace {

using namespace host::window;

const std::string CAPTION = "Unhandled Error #53";
const std::string TEXT = "Line: 272 (in main module)\nFile not found\nContinue?";

// Reads n characters from an 80-by-25 cell array, with row and col counted from 1. Row 2, column 3
// starts at index (2-1)*80 + 3-1 = 82.
std::string cells_text(const std::array<host::Cell, 2000>& cells, int row, int col, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(cells[static_cast<size_t>((row - 1) * 80 + col - 1) + i].ch));
    return s;
}

TEST(MessageBoxView, LaidOutInTheMiddleWithTextAndButtons) {
    // The fields are the caption, the text, whether the box has Yes and No buttons, and the index
    // of the focused button.
    const BoxLayout l = layout_box(BoxView{CAPTION, TEXT, true, 0});
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[1], "File not found");
    // Three text lines plus five more rows.
    EXPECT_EQ(l.height, 3 + 5);
    EXPECT_EQ(l.width, 26 + 4);  // the longest line, "Line: 272 (in main module)"
    // Equal margins on both sides. With width 30, left is 26: 25 columns before the box, and 80 -
    // 55 = 25 after it.
    EXPECT_EQ(l.left - 1, 80 - (l.left - 1 + l.width)) << "centred";
    ASSERT_EQ(l.buttons.size(), 2u);
    EXPECT_EQ(l.buttons[0].label, "< Yes >");
    EXPECT_EQ(l.buttons[1].label, "< No >");
    // Without the yes/no flag the box has a single button.
    EXPECT_EQ(layout_box(BoxView{"Critical Error", "Division by zero", false, 0}).buttons.size(), 1u);
}

TEST(MessageBoxView, DrawnOverTheScreenKeepingTheRest) {
    std::array<host::Cell, 2000> cells{};
    // Every cell starts as 'x' in colour 7 on 0, so any cell the box touches differs from the
    // rest.
    for (auto& c : cells) c = host::Cell{'x', 7, 0};
    const BoxView v{CAPTION, TEXT, true, 1};
    draw_box(v, cells);
    const BoxLayout l = layout_box(v);
    EXPECT_EQ(cells_text(cells, l.top, l.left + 2, CAPTION.size()), CAPTION);
    // Index (top-1)*80 + left+1 is the zero-based form of row top, column left+2: the caption's
    // first character, drawn in colour 15.
    EXPECT_EQ(cells[static_cast<size_t>((l.top - 1) * 80 + l.left + 1)].fg, 15);
    // The second text line sits three rows below the top.
    EXPECT_EQ(cells_text(cells, l.top + 3, l.left + 2, 14), "File not found");
    const BoxButton& no = l.buttons[1];
    EXPECT_EQ(cells_text(cells, no.row, no.col, 6), "< No >");
    EXPECT_EQ(cells[static_cast<size_t>((no.row - 1) * 80 + no.col - 1)].bg, 1) << "the focused button stands out";
    EXPECT_EQ(cells[0], (host::Cell{'x', 7, 0})) << "outside the box nothing changes";
    EXPECT_EQ(cells[1999], (host::Cell{'x', 7, 0}));
}

TEST(MessageBoxView, LongTextIsWrappedAndKeptOnTheScreen) {
    // 500 letters with no line break must be wrapped so that the box fits inside 80 by 25.
    const BoxLayout l = layout_box(BoxView{"c", std::string(500, 'w'), false, 0});
    EXPECT_GE(l.left, 1);
    EXPECT_LE(l.left + l.width - 1, 80);
    EXPECT_GE(l.top, 1);
    EXPECT_LE(l.top + l.height - 1, 25);
    std::array<host::Cell, 2000> cells{};
    // An oversized caption and 5000 empty lines: the drawing has to stay within the 2000 cells.
    draw_box(BoxView{std::string(300, 'c'), std::string(5000, '\n'), true, 0}, cells);  // must not write outside
}

TEST(MessageBoxView, KeysChooseAnswers) {
    struct Case {
        bool yes_no;
        int focus;
        std::string key;
        std::optional<int> answer;
        int focus_after;
    };
    // The extended-key form of the Left arrow, scan code 75.
    const std::string left{'\0', 75};
    // Rows hold the yes/no flag, the starting focus, the key, the expected answer and the focus
    // afterwards. Answer 0 is the first button and 1 is No. Enter answers with the focused button.
    // Escape means No, or 0 in a one-button box. Tab and Left only move the focus. With one
    // button, y, n and Tab do nothing.
    const Case cases[] = {
        {true, 0, "y", 0, 0},   {true, 0, "Y", 0, 0},     {true, 0, "n", 1, 0},    {true, 0, "N", 1, 0},
        {true, 0, "\r", 0, 0},  {true, 1, "\r", 1, 1},    {true, 0, "\x1b", 1, 0}, {true, 0, "\t", std::nullopt, 1},
        {true, 1, left, std::nullopt, 0}, {true, 0, "q", std::nullopt, 0},
        {false, 0, "\r", 0, 0}, {false, 0, "\x1b", 0, 0}, {false, 0, "y", std::nullopt, 0},
        {false, 0, "n", std::nullopt, 0}, {false, 0, "\t", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        BoxView v{"c", "t", c.yes_no, c.focus};
        // The view is passed so that its focus can change, and that change is checked on the next
        // line.
        EXPECT_EQ(apply_box_key(v, c.key), c.answer) << c.yes_no << " " << int(c.key[0]);
        EXPECT_EQ(v.focus, c.focus_after);
    }
}

TEST(MessageBoxView, ClicksHitButtonsOnly) {
    const BoxLayout l = layout_box(BoxView{CAPTION, TEXT, true, 0});
    const BoxButton& yes = l.buttons[0];
    const BoxButton& no = l.buttons[1];
    EXPECT_EQ(button_at_cell(l, yes.row, yes.col), 0);
    // A button covers width cells from col inclusive, so its last cell still hits.
    EXPECT_EQ(button_at_cell(l, yes.row, yes.col + yes.width - 1), 0);
    EXPECT_EQ(button_at_cell(l, no.row, no.col), 1);
    // One cell left of Yes and one row above it both miss, giving -1.
    EXPECT_EQ(button_at_cell(l, yes.row, yes.col - 1), -1);
    EXPECT_EQ(button_at_cell(l, yes.row - 1, yes.col), -1);
    EXPECT_EQ(button_at_cell(l, 1, 1), -1);
}

}  // namespace
