#pragma once
// The 80x25 text screen: cells of (character, foreground, background), a cursor
// with its held state after column 80, scrolling rows 1-24 and the bottom row 25.
// Pure model: no locking, no errors, no drawing (the Host wraps it).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

inline constexpr int SCREEN_COLS = 80;
inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCROLL_ROWS = 24;  // rows 1-24 scroll; row 25 never does

struct Cell {
    uint8_t ch = ' ';
    uint8_t fg = 7;
    uint8_t bg = 0;
    bool operator==(const Cell&) const = default;
};

class Screen {
public:
    Screen();

    void cls();                                        // whole screen blank, cursor 1,1
    void put_text(std::string_view text, bool line_end);  // print_string, without control codes' side effects on time
    void make_fit(std::string_view text);              // print_make_fit
    void newline();                                    // text_newline
    bool locate(int row, int col);                     // false when out of range (nothing changes)
    void set_colors(uint8_t fg, uint8_t bg);
    // end_program: row 25 becomes the only scrolling row.
    void set_bottom_row_only_scrolling(bool on);

    const Cell& at(int row, int col) const;            // 1-based
    std::string row_text(int row) const;               // the 80 characters of a row
    int row() const { return row_; }
    int col() const { return col_; }
    bool held() const { return held_; }
    uint8_t fg() const { return fg_; }
    uint8_t bg() const { return bg_; }
    const std::array<Cell, SCREEN_COLS * SCREEN_ROWS>& cells() const { return cells_; }

private:
    void blank_row(int row);
    bool control(uint8_t c);  // true when it moved the cursor to the next row

    std::array<Cell, SCREEN_COLS * SCREEN_ROWS> cells_{};
    int row_ = 1, col_ = 1;
    bool held_ = false;
    uint8_t fg_ = 7, bg_ = 0;
    bool bottom_only_ = false;
};

}  // namespace host
