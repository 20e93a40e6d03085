#pragma once
// The 8x16 VGA text font, read from a PC Screen Font file (PSF1 or PSF2, plain or
// gzip-compressed, as the console fonts are shipped).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace host::window {

inline constexpr int GLYPH_WIDTH = 8;
inline constexpr int GLYPH_HEIGHT = 16;
inline constexpr int GLYPH_COUNT = 256;

// The screen's own font: one glyph for each byte a cell can hold.
struct Font {
    // One byte per glyph row, the leftmost pixel in the highest bit.
    std::array<uint8_t, GLYPH_COUNT * GLYPH_HEIGHT> rows{};
    bool pixel(uint8_t ch, int x, int y) const {
        return (rows[static_cast<size_t>(ch) * GLYPH_HEIGHT + static_cast<size_t>(y)] & (0x80u >> x)) != 0;
    }
};

// A font file as it stands: all its glyphs, in its own order, and, when the file
// has one, its table of the Unicode characters each glyph shows.
struct PsfFont {
    std::vector<uint8_t> rows;  // glyph_count * GLYPH_HEIGHT, laid out as in Font
    size_t glyph_count = 0;
    // The first glyph the table gives for each single character; sequences of
    // combining characters are not kept.
    std::unordered_map<char32_t, size_t> glyph_of;

    std::optional<size_t> glyph_for(char32_t ch) const {
        const auto it = glyph_of.find(ch);
        if (it == glyph_of.end()) return std::nullopt;
        return it->second;
    }
    // Glyph `glyph` copied into position `ch` of a screen font.
    void copy_glyph(size_t glyph, uint8_t ch, Font& into) const;
};

// Parses the bytes of an uncompressed PSF file. Needs 8x16 glyphs and at least 256
// of them; anything else, or a file cut short, gives nullopt and a reason. A
// damaged Unicode table is not a reason: its readable part is kept.
std::optional<PsfFont> parse_psf(std::span<const uint8_t> bytes, std::string& error);

// Reads (and, when compressed, unpacks) a PSF file.
std::optional<PsfFont> load_psf_file(const std::string& path, std::string& error);

}  // namespace host::window
