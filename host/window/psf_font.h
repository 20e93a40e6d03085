#pragma once
// The 8x16 VGA text font, read from a PC Screen Font file (PSF1 or PSF2, plain or
// gzip-compressed, as the console fonts are shipped).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace host::window {

inline constexpr int GLYPH_WIDTH = 8;
inline constexpr int GLYPH_HEIGHT = 16;
inline constexpr int GLYPH_COUNT = 256;

inline constexpr const char* DEFAULT_FONT_PATH = "/usr/share/consolefonts/default8x16.psf.gz";

struct Font {
    // One byte per glyph row, the leftmost pixel in the highest bit.
    std::array<uint8_t, GLYPH_COUNT * GLYPH_HEIGHT> rows{};
    bool pixel(uint8_t ch, int x, int y) const {
        return (rows[static_cast<size_t>(ch) * GLYPH_HEIGHT + static_cast<size_t>(y)] & (0x80u >> x)) != 0;
    }
};

// Parses the bytes of an uncompressed PSF file. Needs 8x16 glyphs and at least 256
// of them; anything else, or a file cut short, gives nullopt and a reason.
std::optional<Font> parse_psf(std::span<const uint8_t> bytes, std::string& error);

// Reads (and, when compressed, unpacks) a PSF file.
std::optional<Font> load_psf_file(const std::string& path, std::string& error);

}  // namespace host::window
