/*
 * Turns a PSF1 or PSF2 console font file into a PsfFont. load_psf_file reads the file through zlib
 * into memory, up to 4 MiB, and hands the bytes to parse_psf. parse_psf tells the format by its
 * magic number, insists on 8x16 glyphs, and has copy_glyphs take the glyph block that follows the
 * header. When the header announces a Unicode table, the bytes after the glyphs go to the matching
 * table reader, which fills glyph_of through note. copy_glyph later moves single glyphs into a
 * screen Font.
 */
#include "host/window/psf_font.h"

#include <zlib.h>

#include <algorithm>

namespace host::window {

namespace {

constexpr uint8_t PSF1_MAGIC0 = 0x36, PSF1_MAGIC1 = 0x04;
constexpr uint8_t PSF1_MODE512 = 0x01, PSF1_MODEHASTAB = 0x02, PSF1_MODEHASSEQ = 0x04;
constexpr uint16_t PSF1_SEPARATOR = 0xFFFF, PSF1_STARTSEQ = 0xFFFE;
constexpr uint32_t PSF2_MAGIC = 0x864ab572u;
constexpr uint32_t PSF2_HAS_UNICODE_TABLE = 0x01;
constexpr uint8_t PSF2_SEPARATOR = 0xFF, PSF2_STARTSEQ = 0xFE;
constexpr size_t PSF1_HEADER = 4;
constexpr size_t PSF2_MIN_HEADER = 32;
// A console font is a few kilobytes; refuse to unpack anything far larger.
constexpr size_t MAX_FILE_BYTES = 4u << 20;

// The caller keeps at + 3 inside the span; the PSF2 branch reads offsets 0 to 28 only after
// checking for 32 bytes.
uint32_t le32(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

std::optional<PsfFont> copy_glyphs(std::span<const uint8_t> bytes, size_t offset, size_t count, std::string& error) {
    // The size test divides instead of multiplying, so a huge count from a PSF2 header cannot
    // overflow count * GLYPH_HEIGHT. Testing offset first keeps the subtraction from wrapping when
    // a header_size points past the end.
    if (offset > bytes.size() || (bytes.size() - offset) / GLYPH_HEIGHT < count) {
        error = "the font file is cut short";
        return std::nullopt;
    }
    PsfFont font;
    font.glyph_count = count;
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    font.rows.assign(first, first + static_cast<std::ptrdiff_t>(count * GLYPH_HEIGHT));
    return font;
}

// try_emplace never overwrites, so when two glyphs list the same character the earlier glyph keeps
// it.
void note(PsfFont& font, char32_t ch, size_t glyph) { font.glyph_of.try_emplace(ch, glyph); }

// Little-endian 16-bit characters; each glyph's list ends with FFFF, and what
// follows an FFFE in it are sequences.
void read_psf1_table(std::span<const uint8_t> table, PsfFont& font) {
    size_t glyph = 0;
    bool in_sequences = false;
    // at + 1 < size drops a lone trailing byte, and the scan stops once every glyph's list has
    // ended, ignoring anything after.
    for (size_t at = 0; at + 1 < table.size() && glyph < font.glyph_count; at += 2) {
        // For example, the bytes 0x41 0x00 give U+0041.
        const auto u = static_cast<uint16_t>(table[at] | (table[at + 1] << 8));
        if (u == PSF1_SEPARATOR) {
            ++glyph;
            in_sequences = false;
        } else if (u == PSF1_STARTSEQ) {
            in_sequences = true;
        } else if (!in_sequences) {
            note(font, u, glyph);
        }
    }
}

// One UTF-8 character at `at`, or nullopt for a byte that begins none; `length`
// is what to step over either way.
std::optional<char32_t> utf8_at(std::span<const uint8_t> s, size_t at, size_t& length) {
    // length is set before any early return, so a caller skips exactly one byte after an unusable
    // lead and resynchronises on the next.
    length = 1;
    const uint8_t lead = s[at];
    if (lead < 0x80) return lead;
    size_t more;
    char32_t ch;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        ch = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        ch = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        ch = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    // The lead needs `more` bytes after it; for example, E2 with only two bytes left gives 2 <= 2
    // and nullopt.
    if (s.size() - at <= more) return std::nullopt;
    for (size_t i = 1; i <= more; ++i) {
        if ((s[at + i] & 0xC0) != 0x80) return std::nullopt;
        ch = (ch << 6) | (s[at + i] & 0x3Fu);
    }
    length = 1 + more;
    // An overlong form would let a damaged table claim a character it does not spell.
    constexpr char32_t SHORTEST[] = {0, 0x80, 0x800, 0x10000};
    // For example, C1 81 decodes to 0x41, below 0x80 for a two-byte form, and is refused.
    if (ch < SHORTEST[more] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
    return ch;
}

// UTF-8 characters; each glyph's list ends with FF, and what follows an FE in it
// are sequences.
void read_psf2_table(std::span<const uint8_t> table, PsfFont& font) {
    size_t glyph = 0;
    bool in_sequences = false;
    for (size_t at = 0; at < table.size() && glyph < font.glyph_count;) {
        if (table[at] == PSF2_SEPARATOR) {
            ++glyph;
            in_sequences = false;
            ++at;
        } else if (table[at] == PSF2_STARTSEQ) {
            in_sequences = true;
            ++at;
        } else {
            size_t length = 1;
            const auto ch = utf8_at(table, at, length);
            // A character that does not decode is skipped without ending the glyph's list; only an
            // FF byte moves on to the next glyph.
            if (ch && !in_sequences) note(font, *ch, glyph);
            at += length;
        }
    }
}

}  // namespace

// glyph must be below glyph_count; each glyph is 16 consecutive row bytes, so it starts at glyph *
// 16 in both buffers.
void PsfFont::copy_glyph(size_t glyph, uint8_t ch, Font& into) const {
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(glyph * GLYPH_HEIGHT), GLYPH_HEIGHT,
                into.rows.begin() + static_cast<std::ptrdiff_t>(size_t{ch} * GLYPH_HEIGHT));
}

std::optional<PsfFont> parse_psf(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() >= PSF1_HEADER && bytes[0] == PSF1_MAGIC0 && bytes[1] == PSF1_MAGIC1) {
        // PSF1 glyphs are always 8 pixels wide.
        const uint8_t mode = bytes[2];
        const size_t height = bytes[3];
        if (height != GLYPH_HEIGHT) {
            error = "the font is not 8x16";
            return std::nullopt;
        }
        // PSF1 never has fewer than 256 glyphs, so only PSF2 needs the count check.
        const size_t count = (mode & PSF1_MODE512) != 0 ? 512 : 256;
        auto font = copy_glyphs(bytes, PSF1_HEADER, count, error);
        if (font && (mode & (PSF1_MODEHASTAB | PSF1_MODEHASSEQ)) != 0)
            read_psf1_table(bytes.subspan(PSF1_HEADER + count * GLYPH_HEIGHT), *font);
        return font;
    }
    if (bytes.size() >= PSF2_MIN_HEADER && le32(bytes, 0) == PSF2_MAGIC) {
        const uint32_t header_size = le32(bytes, 8);
        const uint32_t flags = le32(bytes, 12);
        const uint32_t count = le32(bytes, 16);
        const uint32_t glyph_bytes = le32(bytes, 20);
        const uint32_t height = le32(bytes, 24);
        const uint32_t width = le32(bytes, 28);
        // glyph_bytes must be 16 as well, because rows are stored one byte each with no other
        // padding.
        if (width != GLYPH_WIDTH || height != GLYPH_HEIGHT || glyph_bytes != GLYPH_HEIGHT) {
            error = "the font is not 8x16";
            return std::nullopt;
        }
        if (count < GLYPH_COUNT) {
            error = "the font has fewer than 256 glyphs";
            return std::nullopt;
        }
        auto font = copy_glyphs(bytes, header_size, count, error);
        if (font && (flags & PSF2_HAS_UNICODE_TABLE) != 0)
            read_psf2_table(bytes.subspan(size_t{header_size} + size_t{count} * GLYPH_HEIGHT), *font);
        return font;
    }
    error = "not a PSF font file";
    return std::nullopt;
}

std::optional<PsfFont> load_psf_file(const std::string& path, std::string& error) {
    // gzread passes an uncompressed file through unchanged.
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "cannot open the font file " + path;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (;;) {
        // gzread returns the bytes produced, 0 at the end of the data, or a negative value on
        // error.
        const int n = gzread(f, chunk, sizeof chunk);
        if (n < 0) {
            gzclose(f);
            error = "cannot read the font file " + path;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        // The limit is checked after each chunk, so at most one chunk beyond it is held before the
        // read is refused.
        if (bytes.size() > MAX_FILE_BYTES) {
            gzclose(f);
            error = "the font file " + path + " is too large";
            return std::nullopt;
        }
    }
    gzclose(f);
    auto font = parse_psf(bytes, error);
    // The path is added only here, after parsing, because parse_psf knows just the bytes.
    if (!font) error += " (" + path + ")";
    return font;
}

}  // namespace host::window
