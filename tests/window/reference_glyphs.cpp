/*
 * Works out the expected 8x16 picture of each screen byte from the system's console fonts and
 * iconv, apart from the program's own font code. load reads both gzipped PSF1 fonts and indexes
 * the VGA font's Unicode table. expected then takes a byte's glyph by position below 160,
 * otherwise from that table, otherwise from the code page 850 font at iconv's place. cell_picture
 * turns drawn pixels into the same row bytes so that tests can compare the two, and glyph_art
 * prints either one. load must succeed before any lookup, because glyph indexes the font vectors
 * without checks.
 */
#include "reference_glyphs.h"

#include <iconv.h>
#include <zlib.h>

namespace wintest {

namespace {

const char* const VGA_FONT = "/usr/share/consolefonts/default8x16.psf.gz";
const char* const CP850_FONT = "/usr/share/consolefonts/cp850-8x16.psf.gz";
constexpr size_t GLYPHS_AT = 4;  // after the PSF1 header
constexpr size_t GLYPH_BYTES = 16;

// Appends the whole file to `out`. gzread gives 0 at the end and a negative value on error, so
// only a clean end returns true.
bool read_gz(const char* path, std::vector<uint8_t>& out, std::string& error) {
    gzFile f = gzopen(path, "rb");
    if (f == nullptr) {
        error = std::string("cannot open ") + path;
        return false;
    }
    uint8_t buf[8192];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    gzclose(f);
    if (n < 0) error = std::string("cannot read ") + path;
    return n == 0;
}

// Both system fonts are PSF1 files of 256 8x16 glyphs.
bool is_psf1_8x16(const std::vector<uint8_t>& b) {
    // The size must cover the 4-byte header plus 256 glyphs of 16 bytes, 4100 bytes in all. The
    // header checks are the PSF1 magic pair, the 512-glyph mode bit clear, and a glyph height of
    // 16.
    return b.size() >= GLYPHS_AT + 256 * GLYPH_BYTES && b[0] == 0x36 && b[1] == 0x04 && (b[2] & 1) == 0 && b[3] == 16;
}

GlyphRows glyph(const std::vector<uint8_t>& font, size_t index) {
    GlyphRows g{};
    // Glyph `index` starts at 4 + index*16; for example, 65 starts at byte 1044. The index is not
    // checked, so it must be below 256.
    for (size_t y = 0; y < GLYPH_BYTES; ++y) g[y] = font[GLYPHS_AT + index * GLYPH_BYTES + y];
    return g;
}

// One code converted with iconv; nullopt when iconv has no such conversion or character.
std::optional<std::string> convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string src = in;
    // Sixteen bytes hold one character in any target used here; an output that does not fit makes
    // iconv fail, which gives nullopt.
    std::string out(16, '\0');
    char* inp = src.data();
    size_t inleft = src.size();
    char* outp = out.data();
    size_t outleft = out.size();
    const size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    iconv_close(cd);
    // Input left over means the conversion stopped partway, which also counts as no conversion.
    if (r == static_cast<size_t>(-1) || inleft != 0) return std::nullopt;
    out.resize(out.size() - outleft);
    return out;
}

}  // namespace

bool ReferenceGlyphs::load(std::string& error) {
    // read_gz sets `error`. When the VGA font fails, the code page 850 font is not read.
    if (!read_gz(VGA_FONT, vga_, error) || !read_gz(CP850_FONT, cp850_, error)) return false;
    if (!is_psf1_8x16(vga_) || !is_psf1_8x16(cp850_)) {
        error = "a console font is not the PSF1 8x16 font expected";
        return false;
    }
    // The mode's 0x02 bit marks a Unicode table after the glyphs.
    if ((vga_[2] & 0x02) == 0) {
        error = "the VGA font has no Unicode table";
        return false;
    }
    // The table: per glyph, 16-bit little-endian characters up to FFFF; after an
    // FFFE come sequences, which a single typed letter never is.
    size_t at = GLYPHS_AT + 256 * GLYPH_BYTES;
    // `at + 1 < size` stops the loop at a truncated table instead of reading past it.
    for (int g = 0; g < 256 && at + 1 < vga_.size(); ++g) {
        bool sequence = false;
        for (; at + 1 < vga_.size(); at += 2) {
            // For example, the bytes E9 00 give U+00E9.
            const char32_t u = vga_[at] | (vga_[at + 1] << 8);
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) sequence = true;
            // emplace never overwrites, so a character listed under several glyphs keeps the first
            // glyph.
            if (!sequence) vga_table_.emplace(u, g);
        }
        // Steps over the FFFF that ends this glyph's list.
        at += 2;
    }
    return true;
}

GlyphRows ReferenceGlyphs::vga_at(uint8_t byte) const { return glyph(vga_, byte); }

std::optional<GlyphRows> ReferenceGlyphs::vga_for(char32_t ch) const {
    const auto it = vga_table_.find(ch);
    if (it == vga_table_.end()) return std::nullopt;
    return glyph(vga_, static_cast<size_t>(it->second));
}

std::optional<GlyphRows> ReferenceGlyphs::cp850_for(uint8_t latin1) const {
    const auto place = cp850_place(latin1);
    if (!place) return std::nullopt;
    return glyph(cp850_, *place);
}

// `from` is written only when it is non-null.
GlyphRows ReferenceGlyphs::expected(uint8_t byte, std::string* from) const {
    auto say = [&](const char* s) {
        if (from != nullptr) *from = s;
    };
    if (byte < 160) {
        say("VGA font, code page 437");
        return vga_at(byte);
    }
    // The byte is looked up as a code point, because Latin-1 byte values equal their Unicode
    // numbers; for example, byte 233 is looked up as U+00E9.
    if (auto g = vga_for(byte)) {
        say("VGA font, its Unicode table");
        return *g;
    }
    if (auto g = cp850_for(byte)) {
        say("code page 850 font");
        return *g;
    }
    say("nowhere");
    // All-zero rows are a blank picture; callers tell this case apart by "nowhere".
    return GlyphRows{};
}

std::optional<uint8_t> cp850_place(uint8_t latin1) {
    const auto place = convert("CP850", "ISO-8859-1", std::string(1, static_cast<char>(latin1)));
    // A place must be exactly one byte; anything else counts as none.
    if (!place || place->size() != 1) return std::nullopt;
    return static_cast<uint8_t>((*place)[0]);
}

std::optional<char32_t> cp437_character(uint8_t byte) {
    const auto out = convert("UTF-32LE", "CP437", std::string(1, static_cast<char>(byte)));
    if (!out || out->size() != 4) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(out->data());
    // The four UTF-32LE bytes are assembled low byte first.
    return static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

GlyphRows cell_picture(const std::function<uint32_t(int, int)>& pixel, int row, int col, uint32_t fg_rgb) {
    GlyphRows g{};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            if (pixel((col - 1) * 8 + x, (row - 1) * 16 + y) == fg_rgb)
                g[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x80u >> x);
    return g;
}

std::string glyph_art(const GlyphRows& g) {
    std::string s;
    for (uint8_t r : g) {
        // '#' marks a set pixel and '.' a clear one, eight per line, one line per row.
        for (int x = 0; x < 8; ++x) s.push_back((r & (0x80u >> x)) != 0 ? '#' : '.');
        s.push_back('\n');
    }
    return s;
}

}  // namespace wintest
