#pragma once
// Reads a picture of the text screen back into characters and colours, cell by
// cell, against the font: the way a test sees what the user sees.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/window/psf_font.h"

namespace wintest {

struct ReadCell {
    uint8_t ch = ' ';
    int fg = -1;  // -1: a blank cell shows no foreground; -2: the cell could not be read
    int bg = -1;
    bool cursor = false;  // the underline cursor was on this cell
};

// pixel(x, y) gives 0xRRGGBB of the frame's pixel, (0, 0) at the top left of the text screen.
std::vector<ReadCell> read_screen(const host::window::Font& font, const std::function<uint32_t(int, int)>& pixel);

std::string row_text(const std::vector<ReadCell>& cells, int row);  // 1-based, 80 characters
std::string trimmed(std::string s);
// Every cell of the row's non-blank characters in `fg`; blanks may show any colour.
bool row_in_colour(const std::vector<ReadCell>& cells, int row, int fg);
std::string screen_dump(const std::vector<ReadCell>& cells);

}  // namespace wintest
