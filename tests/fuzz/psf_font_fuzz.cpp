// Any bytes as an unpacked console font file: the headers, the glyphs and the
// Unicode table of either version. A font comes out whole or not at all, its
// table names only glyphs it has, and a screen font can be made from it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "host/window/psf_font.h"
#include "host/window/screen_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto font = host::window::parse_psf(std::span<const uint8_t>(data, size), error);
    if (!font) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (font->glyph_count < host::window::GLYPH_COUNT) __builtin_trap();
    if (font->rows.size() != font->glyph_count * host::window::GLYPH_HEIGHT) __builtin_trap();
    for (const auto& [ch, glyph] : font->glyph_of)
        if (glyph >= font->glyph_count || ch > 0x10FFFF) __builtin_trap();
    volatile uint8_t sink = host::window::compose_screen_font(*font, *font).rows[233 * host::window::GLYPH_HEIGHT];
    (void)sink;
    return 0;
}
