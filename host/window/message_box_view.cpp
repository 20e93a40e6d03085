/*
 * Lays out, draws and drives the modal box in 1-based text-screen cells. layout_box wraps the text
 * and centres the box and its buttons. draw_box and button_at_cell both work from that layout, so
 * what is drawn and what a click hits come from the same numbers. classify_box_key and
 * apply_box_key turn keys into a chosen button or a focus move.
 */
#include "host/window/message_box_view.h"

#include <algorithm>

namespace host::window {

namespace {

// Text lines are cut short enough to leave room for the box's two-cell margins inside the screen
// width.
constexpr int MAX_TEXT_WIDTH = SCREEN_COLS - 8;
constexpr uint8_t BOX_FG = 0, BOX_BG = 7;
constexpr uint8_t CAPTION_FG = 15, CAPTION_BG = 1;
constexpr uint8_t FOCUS_FG = 15, FOCUS_BG = 1;

std::vector<std::string> wrap_lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    auto flush = [&] {
        // Long lines are hard-cut into chunks of MAX_TEXT_WIDTH with no regard for words; '\r' was
        // already dropped.
        while (static_cast<int>(line.size()) > MAX_TEXT_WIDTH) {
            out.push_back(line.substr(0, MAX_TEXT_WIDTH));
            line.erase(0, MAX_TEXT_WIDTH);
        }
        // Always pushes, so empty text still gives one empty line, and a trailing newline adds an
        // empty last line.
        out.push_back(line);
        line.clear();
    };
    for (char c : text) {
        if (c == '\n') {
            flush();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    flush();
    // A box of at most the screen's height: keep the first lines.
    const size_t max_lines = SCREEN_ROWS - 6;
    if (out.size() > max_lines) out.resize(max_lines);
    return out;
}

void put(std::array<Cell, SCREEN_COLS * SCREEN_ROWS>& cells, int row, int col, char ch, uint8_t fg, uint8_t bg) {
    // Cells off the screen are skipped, so text running past an edge is clipped.
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return;
    cells[static_cast<size_t>((row - 1) * SCREEN_COLS + (col - 1))] = Cell{static_cast<uint8_t>(ch), fg, bg};
}

void put_text(std::array<Cell, SCREEN_COLS * SCREEN_ROWS>& cells, int row, int col, const std::string& s, uint8_t fg,
              uint8_t bg) {
    for (size_t i = 0; i < s.size(); ++i) put(cells, row, col + static_cast<int>(i), s[i], fg, bg);
}

}  // namespace

BoxLayout layout_box(const BoxView& view) {
    BoxLayout l;
    l.lines = wrap_lines(view.text);
    std::vector<std::string> labels = view.yes_no ? std::vector<std::string>{"< Yes >", "< No >"}
                                                  : std::vector<std::string>{"< OK >"};
    int buttons_width = 0;
    // Each label counts with a two-cell gap after it: Yes/No gives 7+2+6+2 = 17, and OK alone
    // gives 6+2 = 8.
    for (const auto& s : labels) buttons_width += static_cast<int>(s.size()) + 2;
    int inner = std::max<int>(static_cast<int>(view.caption.size()), buttons_width);
    for (const auto& s : l.lines) inner = std::max<int>(inner, static_cast<int>(s.size()));
    // Capped so the box and its margins fit the screen width; a longer caption is cut when drawn.
    inner = std::min(inner, SCREEN_COLS - 4);
    l.width = inner + 4;
    // caption bar, blank, text lines, blank, buttons, blank
    l.height = static_cast<int>(l.lines.size()) + 5;
    l.left = (SCREEN_COLS - l.width) / 2 + 1;
    l.top = (SCREEN_ROWS - l.height) / 2 + 1;
    // The second-to-last row, which leaves the last one blank.
    const int button_row = l.top + l.height - 2;
    int col = l.left + (l.width - buttons_width) / 2 + 1;
    for (const auto& s : labels) {
        l.buttons.push_back(BoxButton{button_row, col, static_cast<int>(s.size()), s});
        // With Yes/No, the No button starts 9 cells after the Yes button.
        col += static_cast<int>(s.size()) + 2;
    }
    return l;
}

int button_at_cell(const BoxLayout& layout, int row, int col) {
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const auto& b = layout.buttons[i];
        // The index follows the focus numbering: 0 is Yes or OK, 1 is No.
        if (row == b.row && col >= b.col && col < b.col + b.width) return static_cast<int>(i);
    }
    return -1;
}

void draw_box(const BoxView& view, std::array<Cell, SCREEN_COLS * SCREEN_ROWS>& cells) {
    const BoxLayout l = layout_box(view);
    // Fills the whole box with spaces, the top row in caption colours, before any text goes on.
    for (int r = l.top; r < l.top + l.height; ++r)
        for (int c = l.left; c < l.left + l.width; ++c)
            put(cells, r, c, ' ', r == l.top ? CAPTION_FG : BOX_FG, r == l.top ? CAPTION_BG : BOX_BG);
    put_text(cells, l.top, l.left + 2, view.caption.substr(0, static_cast<size_t>(l.width - 4)), CAPTION_FG,
             CAPTION_BG);
    for (size_t i = 0; i < l.lines.size(); ++i)
        put_text(cells, l.top + 2 + static_cast<int>(i), l.left + 2, l.lines[i], BOX_FG, BOX_BG);
    for (size_t i = 0; i < l.buttons.size(); ++i) {
        const auto& b = l.buttons[i];
        const bool focused = static_cast<int>(i) == view.focus;
        // In an OK box the focus stays 0, so the OK button is always highlighted.
        put_text(cells, b.row, b.col, b.label, focused ? FOCUS_FG : BOX_FG, focused ? FOCUS_BG : BOX_BG);
    }
}

BoxKey classify_box_key(const std::string& key) {
    if (key.size() == 1) {
        switch (key[0]) {
            case 'y': case 'Y': return BoxKey::Yes;
            case 'n': case 'N': return BoxKey::No;
            // Carriage return and space both choose the focused button.
            case '\r': case ' ': return BoxKey::Enter;
            case 27: return BoxKey::Escape;
            case '\t': return BoxKey::NextButton;
            default: return BoxKey::Other;
        }
    }
    // Extended keys: the arrows move between the buttons.
    if (key.size() == 2 && key[0] == 0) {
        const auto scan = static_cast<uint8_t>(key[1]);
        // These are the plain Left, Right, Up and Down scan codes; their Ctrl or Alt forms are
        // other codes and count as Other.
        if (scan == 75 || scan == 77 || scan == 72 || scan == 80) return BoxKey::NextButton;
    }
    return BoxKey::Other;
}

std::optional<int> apply_box_key(BoxView& view, const std::string& key) {
    switch (classify_box_key(key)) {
        // Y and N choose only in a Yes/No box; in an OK box they do nothing.
        case BoxKey::Yes: return view.yes_no ? std::optional<int>(0) : std::nullopt;
        case BoxKey::No: return view.yes_no ? std::optional<int>(1) : std::nullopt;
        case BoxKey::Enter: return view.focus;
        // Escape means No in a Yes/No box and OK otherwise.
        case BoxKey::Escape: return view.yes_no ? 1 : 0;
        case BoxKey::NextButton:
            // An OK box has one button, so its focus does not move.
            if (view.yes_no) view.focus = 1 - view.focus;
            return std::nullopt;
        case BoxKey::Other: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace host::window
