/*
 * Keeps an 80x25 grid of character cells and a cursor, and writes text into it. put_text is the
 * main path: printable bytes fill the cell at the cursor, control bytes go through control(), and
 * a character in column 80 either holds the cursor or wraps through newline(). newline scrolls
 * rows 1-24 by copying cells upward and leaves row 25 alone, except in bottom-only mode, where it
 * blanks row 25 and stays there. The colours set by set_colors apply to every cell written
 * afterwards, blanks included.
 */
#include "host/screen.h"

#include <algorithm>

namespace host {

namespace {

// Row-major and 1-based, with no bounds check, so callers must pass rows 1-25 and columns 1-80;
// for example, row 2, column 1 gives index 80.
constexpr int index_of(int row, int col) { return (row - 1) * SCREEN_COLS + (col - 1); }

constexpr uint8_t BEL = 7, TAB = 9, LF = 10, HOME = 11, FORM_FEED = 12, CR = 13;
constexpr uint8_t CURSOR_RIGHT = 28, CURSOR_LEFT = 29, CURSOR_UP = 30, CURSOR_DOWN = 31;

// Only codes 7, 9-13 and 28-31 are controls; every other byte, 8 included, is stored as a
// character.
bool is_control(uint8_t c) { return c == BEL || (c >= TAB && c <= CR) || (c >= CURSOR_RIGHT && c <= CURSOR_DOWN); }

}  // namespace

Screen::Screen() { cls(); }

void Screen::blank_row(int row) {
    for (int c = 1; c <= SCREEN_COLS; ++c) cells_[index_of(row, c)] = Cell{' ', fg_, bg_};
}

void Screen::cls() {
    if (bottom_only_) {
        // Only the scrolling region is cleared: with the bottom row as the only
        // scrolling row, rows 1-24 keep their text.
        blank_row(SCREEN_ROWS);
        row_ = SCREEN_ROWS;
    } else {
        for (int r = 1; r <= SCREEN_ROWS; ++r) blank_row(r);
        row_ = 1;
    }
    col_ = 1;
    held_ = false;
}

void Screen::newline() {
    held_ = false;
    col_ = 1;
    if (bottom_only_) {
        blank_row(SCREEN_ROWS);
        row_ = SCREEN_ROWS;
        return;
    }
    if (row_ < SCROLL_ROWS) {
        ++row_;
        return;
    }
    // From row 24, and from the bottom row 25 too: rows 1-24 scroll, row 25 stays.
    std::copy(cells_.begin() + index_of(2, 1), cells_.begin() + index_of(SCROLL_ROWS + 1, 1),
              cells_.begin());
    // Rows 2-24 (cells 80 to 1919) were just copied onto rows 1-23, so row 24 is blanked to take
    // the new line.
    blank_row(SCROLL_ROWS);
    row_ = SCROLL_ROWS;
}

// Returns true when the character moved the cursor to the next row.
bool Screen::control(uint8_t c) {
    switch (c) {
        case LF:
        case CR:
            newline();
            return true;
        case FORM_FEED:
            cls();
            return false;
        case TAB: {
            // This is the next multiple of 8 plus 1: column 1 gives 9 and column 9 gives 17, while
            // column 75 gives 81, so the loop blanks columns 75-80 and the tab wraps.
            const int next = ((col_ - 1) / 8 + 1) * 8 + 1;
            while (col_ < next && col_ <= SCREEN_COLS) {
                cells_[index_of(row_, col_)] = Cell{' ', fg_, bg_};
                ++col_;
            }
            if (col_ > SCREEN_COLS) {
                newline();
                return true;
            }
            return false;
        }
        case HOME:
            row_ = bottom_only_ ? SCREEN_ROWS : 1;
            col_ = 1;
            return false;
        case CURSOR_RIGHT:
            col_ = std::min(col_ + 1, SCREEN_COLS);
            return false;
        case CURSOR_LEFT:
            col_ = std::max(col_ - 1, 1);
            return false;
        case CURSOR_UP:
            // The cursor moves up only within rows 2-24; from row 25 it does not move.
            if (!bottom_only_ && row_ > 1 && row_ <= SCROLL_ROWS) --row_;
            return false;
        case CURSOR_DOWN:
            // Moving down stops at row 24, so the bottom row is reached only by locate or by
            // bottom-only mode.
            if (!bottom_only_ && row_ < SCROLL_ROWS) ++row_;
            return false;
        default:  // BEL: its sound and pause belong to the Host
            return false;
    }
}

void Screen::put_text(std::string_view text, bool line_end) {
    if (text.empty()) {
        if (line_end) newline();  // also releases a held cursor
        return;
    }
    if (held_) newline();
    bool moved_to_next_row = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        const bool last = i + 1 == text.size();
        if (is_control(c)) {
            moved_to_next_row = control(c);
            continue;
        }
        cells_[index_of(row_, col_)] = Cell{c, fg_, bg_};
        moved_to_next_row = false;
        if (col_ < SCREEN_COLS) {
            ++col_;
        } else if (last && !line_end) {
            held_ = true;  // the next non-empty text starts on a new row
        } else {
            newline();
            moved_to_next_row = true;
        }
    }
    // After a text that wrapped on its last character, the line end is already done; for example,
    // 80 characters with line_end give one newline, not two.
    if (line_end && !moved_to_next_row) newline();
}

void Screen::make_fit(std::string_view text) {
    // The sum is taken in 64 bits so that a huge text cannot overflow; for example, at column 75 a
    // 7-character text gives 75+7-1=81, which is more than 80, so it starts on a new row.
    if (held_ || col_ == 1) return;
    if (col_ + static_cast<int64_t>(text.size()) - 1 > SCREEN_COLS) newline();
}

bool Screen::locate(int row, int col) {
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return false;
    row_ = row;
    col_ = col;
    held_ = false;
    return true;
}

void Screen::set_colors(uint8_t fg, uint8_t bg) {
    fg_ = fg;
    bg_ = bg;
}

void Screen::set_bottom_row_only_scrolling(bool on) { bottom_only_ = on; }

const Cell& Screen::at(int row, int col) const {
    // Out-of-range coordinates get a default cell (a space, colours 7 on 0) instead of an index
    // outside the array.
    static const Cell outside{};
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return outside;
    return cells_[index_of(row, col)];
}

std::string Screen::row_text(int row) const {
    std::string s(SCREEN_COLS, ' ');
    if (row < 1 || row > SCREEN_ROWS) return s;
    for (int c = 1; c <= SCREEN_COLS; ++c) s[c - 1] = static_cast<char>(cells_[index_of(row, c)].ch);
    return s;
}

}  // namespace host
