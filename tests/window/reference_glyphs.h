#pragma once
// What a cell of the screen must look like, worked out from the system's console
// fonts and the C library's code page tables, not from the program's own font
// code: the reference the drawn pictures are held against.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wintest {

using GlyphRows = std::array<uint8_t, 16>;

class ReferenceGlyphs {
public:
    // Reads both fonts; false and a reason when either is missing or unfit.
    bool load(std::string& error);

    // The VGA font's glyph at position `byte`: code page 437's picture.
    GlyphRows vga_at(uint8_t byte) const;
    // The glyph the VGA font's own Unicode table gives `ch`, if any.
    std::optional<GlyphRows> vga_for(char32_t ch) const;
    // The code page 850 font's glyph for Latin-1 `ch`, at the place iconv's CP850 gives it.
    std::optional<GlyphRows> cp850_for(uint8_t latin1) const;
    // What byte `byte` of the screen must show: code page 437 below 160, above it
    // the Latin-1 letter, from the VGA font where its table has it, else from the
    // code page 850 font. `from` names the source.
    GlyphRows expected(uint8_t byte, std::string* from = nullptr) const;

private:
    std::vector<uint8_t> vga_;
    std::vector<uint8_t> cp850_;
    std::map<char32_t, int> vga_table_;
};

// Where code page 850 has the Latin-1 character `latin1`, by iconv.
std::optional<uint8_t> cp850_place(uint8_t latin1);

// The Unicode character code page 437 has at `byte`, by iconv.
std::optional<char32_t> cp437_character(uint8_t byte);

// The cell's pixels in colour `fg_rgb` (0xRRGGBB), one byte a row, the leftmost
// pixel in the high bit. pixel(x, y): (0, 0) at the screen's top left.
GlyphRows cell_picture(const std::function<uint32_t(int, int)>& pixel, int row, int col, uint32_t fg_rgb);

std::string glyph_art(const GlyphRows& g);

}  // namespace wintest
