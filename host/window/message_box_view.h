#pragma once
// The modal message box drawn over the text screen: what it says, where its parts
// lie in character cells, and which button a key or a click chooses.
#include <optional>
#include <string>
#include <vector>

#include "host/screen.h"

namespace host::window {

struct BoxView {
    std::string caption;
    std::string text;
    bool yes_no = false;  // Yes and No; otherwise OK alone
    int focus = 0;        // the button Enter chooses: 0 Yes/OK, 1 No
};

struct BoxButton {
    int row = 0, col = 0, width = 0;  // cells, 1-based
    std::string label;
};

struct BoxLayout {
    int top = 0, left = 0, width = 0, height = 0;  // cells, 1-based
    std::vector<std::string> lines;
    std::vector<BoxButton> buttons;
};

BoxLayout layout_box(const BoxView& view);

// The button under a cell of the text screen, or -1.
int button_at_cell(const BoxLayout& layout, int row, int col);

// Writes the box into a copy of the screen's cells.
void draw_box(const BoxView& view, std::array<Cell, SCREEN_COLS * SCREEN_ROWS>& cells);

// Keys come as the keyboard buffer gets them: one byte, or 0 + scan code.
enum class BoxKey { Yes, No, Enter, Escape, NextButton, Other };
BoxKey classify_box_key(const std::string& key);
// Applies a key to the view; returns the chosen button (0 Yes/OK, 1 No), or
// nullopt when the key only moved the focus or does nothing.
std::optional<int> apply_box_key(BoxView& view, const std::string& key);

}  // namespace host::window
