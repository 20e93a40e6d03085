/*
 * Reads a picture of the text screen back into ReadCells by matching each 8x16 cell against a map
 * from glyph picture to code, built from the font. Each pixel becomes a palette index. A cell of
 * one colour reads as a blank. A cell of two colours is tried with each colour as foreground,
 * first without and then with the underline cursor. Any other cell stays unreadable, with fg -2.
 * row_text, row_in_colour and screen_dump then work on 1-based rows of the result.
 */
#include "screen_reader.h"

#include <array>
#include <map>
#include <set>

#include "host/screen.h"
#include "host/window/palette.h"

namespace wintest {

namespace {

using host::window::GLYPH_HEIGHT;
using host::window::GLYPH_WIDTH;
using Rows = std::array<uint8_t, GLYPH_HEIGHT>;

// Only exact palette colours match; any other colour, such as a blended pixel, gives -1.
int palette_index(uint32_t rgb) {
    for (size_t i = 0; i < host::window::VGA_PALETTE.size(); ++i)
        if (host::window::VGA_PALETTE[i] == rgb) return static_cast<int>(i);
    return -1;
}

// Several codes share a picture (blanks, for instance): printable ASCII wins, then
// the Latin-1 letters the keys give, which share their pictures with code page
// 437's letters and signs below 160.
int rank(int c) {
    // A lower rank wins: for example, 'A' ranks 0, 233 ranks 1 and 130 ranks 2.
    if (c >= 32 && c < 127) return 0;
    return c >= 160 ? 1 : 2;
}

std::map<Rows, uint8_t> glyph_index(const host::window::Font& font) {
    std::map<Rows, uint8_t> index;
    // Codes are walked downward and replaced on an equal rank, so among codes of the same rank the
    // lowest code wins. If 233 and 130 share a picture, 233 goes in first and 130, with rank 2,
    // does not replace it.
    for (int c = 255; c >= 0; --c) {
        Rows r{};
        // font.rows holds GLYPH_HEIGHT bytes per code, one after another, for all 256 codes.
        for (int y = 0; y < GLYPH_HEIGHT; ++y) r[static_cast<size_t>(y)] = font.rows[static_cast<size_t>(c * GLYPH_HEIGHT + y)];
        auto it = index.find(r);
        if (it == index.end() || rank(c) <= rank(it->second)) index[r] = static_cast<uint8_t>(c);
    }
    return index;
}

}  // namespace

std::vector<ReadCell> read_screen(const host::window::Font& font, const std::function<uint32_t(int, int)>& pixel) {
    const auto index = glyph_index(font);
    std::vector<ReadCell> out(host::SCREEN_COLS * host::SCREEN_ROWS);
    for (int r = 0; r < host::SCREEN_ROWS; ++r) {
        for (int c = 0; c < host::SCREEN_COLS; ++c) {
            std::array<int, GLYPH_WIDTH * GLYPH_HEIGHT> colour{};
            std::set<int> seen;
            for (int y = 0; y < GLYPH_HEIGHT; ++y)
                for (int x = 0; x < GLYPH_WIDTH; ++x) {
                    const int p = palette_index(pixel(c * GLYPH_WIDTH + x, r * GLYPH_HEIGHT + y));
                    colour[static_cast<size_t>(y * GLYPH_WIDTH + x)] = p;
                    seen.insert(p);
                }
            ReadCell& cell = out[static_cast<size_t>(r * host::SCREEN_COLS + c)];
            // fg stays -2 until some reading matches.
            cell.fg = -2;
            // A colour outside the palette or more than two colours makes the cell unreadable.
            if (seen.count(-1) != 0 || seen.size() > 2) continue;
            if (seen.size() == 1) {
                cell.ch = ' ';
                cell.fg = -1;
                cell.bg = *seen.begin();
                continue;
            }
            // The set is sorted, so `a` is the lower index. The picture alone does not say which
            // colour is the foreground, so both orders are tried.
            const int a = *seen.begin(), b = *seen.rbegin();
            for (bool with_cursor : {false, true}) {
                for (auto [fg, bg] : {std::pair{a, b}, std::pair{b, a}}) {
                    Rows rows{};
                    for (int y = 0; y < GLYPH_HEIGHT; ++y) {
                        uint8_t bits = 0;
                        for (int x = 0; x < GLYPH_WIDTH; ++x)
                            if (colour[static_cast<size_t>(y * GLYPH_WIDTH + x)] == fg) bits |= static_cast<uint8_t>(0x80u >> x);
                        rows[static_cast<size_t>(y)] = bits;
                    }
                    if (with_cursor) {
                        // The cursor fills the last two lines; what is beneath them is lost.
                        if (rows[14] != 0xFF || rows[15] != 0xFF) continue;
                        // Clearing the two lines means a glyph with pixels there cannot be matched
                        // under the cursor.
                        rows[14] = rows[15] = 0;
                    }
                    auto it = index.find(rows);
                    if (it == index.end()) continue;
                    // When ranks tie, the first order tried (a as foreground) is kept.
                    const bool better = cell.fg == -2 || rank(it->second) < rank(cell.ch);
                    if (better) {
                        cell.ch = it->second;
                        cell.fg = fg;
                        cell.bg = bg;
                        cell.cursor = with_cursor;
                    }
                }
                // The cursor reading is tried only when no plain reading matched.
                if (cell.fg != -2) break;
            }
        }
    }
    return out;
}

std::string row_text(const std::vector<ReadCell>& cells, int row) {
    std::string s;
    for (int c = 0; c < host::SCREEN_COLS; ++c) {
        const ReadCell& cell = cells[static_cast<size_t>((row - 1) * host::SCREEN_COLS + c)];
        // '?' stands for an unreadable cell.
        s.push_back(cell.fg == -2 ? '?' : static_cast<char>(cell.ch));
    }
    return s;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool row_in_colour(const std::vector<ReadCell>& cells, int row, int fg) {
    for (int c = 0; c < host::SCREEN_COLS; ++c) {
        const ReadCell& cell = cells[static_cast<size_t>((row - 1) * host::SCREEN_COLS + c)];
        if (cell.fg == -2) return false;
        // One unreadable cell fails the whole row, while blanks may show any colour.
        if (cell.ch != ' ' && cell.fg != fg) return false;
    }
    return true;
}

std::string screen_dump(const std::vector<ReadCell>& cells) {
    std::string s;
    // Each row is trimmed and ends with a newline, including rows that are empty.
    for (int r = 1; r <= host::SCREEN_ROWS; ++r) s += trimmed(row_text(cells, r)) + "\n";
    return s;
}

}  // namespace wintest
