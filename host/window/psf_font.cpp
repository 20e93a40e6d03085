#include "host/window/psf_font.h"

#include <zlib.h>

#include <vector>

namespace host::window {

namespace {

constexpr uint8_t PSF1_MAGIC0 = 0x36, PSF1_MAGIC1 = 0x04;
constexpr uint32_t PSF2_MAGIC = 0x864ab572u;
constexpr size_t PSF1_HEADER = 4;
constexpr size_t PSF2_MIN_HEADER = 32;
// A console font is a few kilobytes; refuse to unpack anything far larger.
constexpr size_t MAX_FILE_BYTES = 4u << 20;

uint32_t le32(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

std::optional<Font> copy_glyphs(std::span<const uint8_t> bytes, size_t offset, size_t glyph_bytes, std::string& error) {
    const size_t need = GLYPH_COUNT * glyph_bytes;
    if (offset > bytes.size() || bytes.size() - offset < need) {
        error = "the font file is cut short";
        return std::nullopt;
    }
    Font font;
    for (size_t i = 0; i < font.rows.size(); ++i) font.rows[i] = bytes[offset + i];
    return font;
}

}  // namespace

std::optional<Font> parse_psf(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() >= PSF1_HEADER && bytes[0] == PSF1_MAGIC0 && bytes[1] == PSF1_MAGIC1) {
        // PSF1 glyphs are always 8 pixels wide; mode bit 0 means 512 glyphs.
        const size_t height = bytes[3];
        if (height != GLYPH_HEIGHT) {
            error = "the font is not 8x16";
            return std::nullopt;
        }
        return copy_glyphs(bytes, PSF1_HEADER, GLYPH_HEIGHT, error);
    }
    if (bytes.size() >= PSF2_MIN_HEADER && le32(bytes, 0) == PSF2_MAGIC) {
        const uint32_t header_size = le32(bytes, 8);
        const uint32_t count = le32(bytes, 16);
        const uint32_t glyph_bytes = le32(bytes, 20);
        const uint32_t height = le32(bytes, 24);
        const uint32_t width = le32(bytes, 28);
        if (width != GLYPH_WIDTH || height != GLYPH_HEIGHT || glyph_bytes != GLYPH_HEIGHT) {
            error = "the font is not 8x16";
            return std::nullopt;
        }
        if (count < GLYPH_COUNT) {
            error = "the font has fewer than 256 glyphs";
            return std::nullopt;
        }
        return copy_glyphs(bytes, header_size, glyph_bytes, error);
    }
    error = "not a PSF font file";
    return std::nullopt;
}

std::optional<Font> load_psf_file(const std::string& path, std::string& error) {
    // gzread passes an uncompressed file through unchanged.
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "cannot open the font file " + path;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (;;) {
        const int n = gzread(f, chunk, sizeof chunk);
        if (n < 0) {
            gzclose(f);
            error = "cannot read the font file " + path;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > MAX_FILE_BYTES) {
            gzclose(f);
            error = "the font file " + path + " is too large";
            return std::nullopt;
        }
    }
    gzclose(f);
    auto font = parse_psf(bytes, error);
    if (!font) error += " (" + path + ")";
    return font;
}

}  // namespace host::window
