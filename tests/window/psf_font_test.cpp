// Reading the console font: both PSF versions, compressed or not, their Unicode
// tables, and every way a font file can be unfit.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/window/psf_font.h"
#include "host/window/screen_font.h"
#include "tests/support/temp_folder.h"

namespace {

using host::window::load_psf_file;
using host::window::parse_psf;

// A glyph pattern that differs for every code and row.
uint8_t pattern(int code, int row) { return static_cast<uint8_t>(code * 7 + row * 13 + 1); }

std::vector<uint8_t> psf1(int height, int glyphs, int mode = 0) {
    std::vector<uint8_t> b{0x36, 0x04, static_cast<uint8_t>(mode), static_cast<uint8_t>(height)};
    for (int c = 0; c < glyphs; ++c)
        for (int y = 0; y < height; ++y) b.push_back(pattern(c, y));
    return b;
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> psf2(uint32_t width, uint32_t height, uint32_t count, uint32_t header_size = 32) {
    std::vector<uint8_t> b;
    put32(b, 0x864ab572u);
    put32(b, 0);
    put32(b, header_size);
    put32(b, 0);
    put32(b, count);
    put32(b, height * ((width + 7) / 8));
    put32(b, height);
    put32(b, width);
    b.resize(header_size, 0);
    for (uint32_t c = 0; c < count; ++c)
        for (uint32_t y = 0; y < height; ++y) b.push_back(pattern(static_cast<int>(c), static_cast<int>(y)));
    return b;
}

void expect_patterns(const host::window::PsfFont& f) {
    for (int c : {0, 1, 65, 200, 255})
        for (int y : {0, 7, 15}) EXPECT_EQ(f.rows[static_cast<size_t>(c * 16 + y)], pattern(c, y)) << c << "/" << y;
}

TEST(PsfFont, ReadsBothVersions) {
    std::string error;
    auto one = parse_psf(psf1(16, 256), error);
    ASSERT_TRUE(one) << error;
    expect_patterns(*one);
    auto one512 = parse_psf(psf1(16, 512, 1), error);
    ASSERT_TRUE(one512) << error;
    expect_patterns(*one512);
    auto two = parse_psf(psf2(8, 16, 256), error);
    ASSERT_TRUE(two) << error;
    expect_patterns(*two);
    auto two_long_header = parse_psf(psf2(8, 16, 512, 48), error);
    ASSERT_TRUE(two_long_header) << error;
    expect_patterns(*two_long_header);
}

// Appends a PSF1 Unicode table: for each glyph its list of 16-bit values, FFFF after each.
void psf1_table(std::vector<uint8_t>& b, int glyphs, const std::map<int, std::vector<uint16_t>>& lists) {
    for (int g = 0; g < glyphs; ++g) {
        std::vector<uint16_t> list;
        if (auto it = lists.find(g); it != lists.end()) list = it->second;
        list.push_back(0xFFFF);
        for (uint16_t u : list) {
            b.push_back(static_cast<uint8_t>(u));
            b.push_back(static_cast<uint8_t>(u >> 8));
        }
    }
}

// Appends a PSF2 Unicode table: for each glyph its UTF-8 bytes, FF after each.
void psf2_table(std::vector<uint8_t>& b, int glyphs, const std::map<int, std::string>& lists) {
    for (int g = 0; g < glyphs; ++g) {
        if (auto it = lists.find(g); it != lists.end()) b.insert(b.end(), it->second.begin(), it->second.end());
        b.push_back(0xFF);
    }
}

using Expected = std::map<char32_t, size_t>;

void expect_table(const std::optional<host::window::PsfFont>& f, const std::string& error, const Expected& expected,
                  const std::vector<char32_t>& absent) {
    ASSERT_TRUE(f) << error;
    for (const auto& [ch, glyph] : expected) EXPECT_EQ(f->glyph_for(ch), std::optional<size_t>(glyph)) << int(ch);
    for (char32_t ch : absent) EXPECT_FALSE(f->glyph_for(ch)) << int(ch);
}

TEST(PsfFont, ReadsTheUnicodeTableOfEitherVersion) {
    std::string error;
    // PSF1 with sequences: a character listed twice belongs to its first glyph, and
    // the characters of a sequence (after FFFE) are not single characters of that glyph.
    auto one = psf1(16, 256, 0x06);
    psf1_table(one, 256, {{65, {0x0041, 0x0391}}, {130, {0x00E9}}, {131, {0x00E9, 0x00EA}},
                          {5, {0x0065, 0xFFFE, 0x0065, 0x0301}}});
    expect_table(parse_psf(one, error), error, {{0x41, 65}, {0x391, 65}, {0xE9, 130}, {0xEA, 131}, {0x65, 5}},
                 {0x301, 0xC0});
    // 512 glyphs: the table reaches the upper half.
    auto wide = psf1(16, 512, 0x03);
    psf1_table(wide, 512, {{300, {0x00C0}}});
    expect_table(parse_psf(wide, error), error, {{0xC0, 300}}, {0x41});
    // Without the mode bit, bytes after the glyphs are no table.
    auto untabled = psf1(16, 256, 0);
    psf1_table(untabled, 256, {{65, {0x0041}}});
    expect_table(parse_psf(untabled, error), error, {}, {0x41});

    // PSF2, UTF-8: two- to four-byte characters, a sequence after FE, a stray
    // continuation byte skipped, overlong forms, a surrogate and a code past
    // U+10FFFF skipped, and a character cut short by the end of the file.
    auto two = psf2(8, 16, 256);
    two[12] = 1;
    psf2_table(two, 256, {{3, "\xc3\xa9\xfe" "e\xcc\x81"}, {4, "\x80\xc3\x80"}, {5, "\xe2\x82\xac\xf0\x9f\x98\x80"},
                          {6, "A"}, {7, "\xc1\x81\xe0\x83\xa8\xed\xa0\x80\xf4\x90\x80\x80"}});
    two.back() = 0xC3;
    expect_table(parse_psf(two, error), error, {{0xE9, 3}, {0xC0, 4}, {0x20AC, 5}, {0x1F600, 5}, {0x41, 6}},
                 {0x65, 0x301, 0x80, 0xE8, 0xD800, 0x110000});
}

TEST(PsfFont, AShortTableKeepsWhatItHolds) {
    std::string error;
    auto b = psf1(16, 256, 0x02);
    psf1_table(b, 256, {{65, {0x0041}}, {200, {0x00C8}}});
    b.resize(4 + 256 * 16 + 66 * 2 + 3);  // through glyph 65's list, then half a value
    expect_table(parse_psf(b, error), error, {{0x41, 65}}, {0xC8});
}

TEST(PsfFont, PixelsRunFromTheHighBit) {
    std::string error;
    auto b = psf1(16, 256);
    b[4 + 65 * 16 + 3] = 0x81;  // glyph 65, row 3: the leftmost and rightmost pixels
    auto f = parse_psf(b, error);
    ASSERT_TRUE(f);
    host::window::Font screen;
    f->copy_glyph(65, 65, screen);
    EXPECT_TRUE(screen.pixel(65, 0, 3));
    EXPECT_TRUE(screen.pixel(65, 7, 3));
    for (int x = 1; x < 7; ++x) EXPECT_FALSE(screen.pixel(65, x, 3));
}

TEST(PsfFont, RefusesUnfitFiles) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto cut = [](std::vector<uint8_t> b, size_t n) { b.resize(n); return b; };
    auto header_size = [](std::vector<uint8_t> b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[8 + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a font", {'h', 'e', 'l', 'l', 'o', '!', '!', '!'}},
        {"psf1 8x14", psf1(14, 256)},
        {"psf1 without its last glyph row", cut(psf1(16, 256), 4 + 256 * 16 - 1)},
        {"psf1 header only", cut(psf1(16, 256), 4)},
        {"psf1 three bytes", cut(psf1(16, 256), 3)},
        {"psf2 9x16", psf2(9, 16, 256)},
        {"psf2 8x8", psf2(8, 8, 256)},
        {"psf2 with 128 glyphs", psf2(8, 16, 128)},
        {"psf2 cut short", cut(psf2(8, 16, 256), 32 + 255 * 16)},
        {"psf2 header past the end", header_size(psf2(8, 16, 256), 0x7fffff00u)},
        {"psf2 header size beyond 4 GiB arithmetic", header_size(psf2(8, 16, 256), 0xffffffffu)},
        {"psf2 header only", cut(psf2(8, 16, 256), 31)},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_psf(c.bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(PsfFont, DamagedFilesNeverReadOutOfBounds) {
    // Random damage to the header and random lengths: every result is either a
    // font or a reason (the sanitizer builds watch the reads).
    std::mt19937 random(12345);
    auto tabled1 = psf1(16, 256, 0x06);
    psf1_table(tabled1, 256, {{65, {0x41, 0xFFFE, 0x41, 0x301}}, {130, {0xE9}}});
    auto tabled2 = psf2(8, 16, 256);
    tabled2[12] = 1;
    psf2_table(tabled2, 256, {{65, "A\xfe" "A\xcc\x81"}, {130, "\xc3\xa9"}, {131, "\xf0\x9f\x98\x80"}});
    const std::vector<std::vector<uint8_t>> seeds = {psf1(16, 256), psf2(8, 16, 256), psf2(8, 16, 512, 40), tabled1,
                                                     tabled2};
    for (int i = 0; i < 20000; ++i) {
        auto b = seeds[static_cast<size_t>(i) % seeds.size()];
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f) b[random() % 40] = static_cast<uint8_t>(random());
        // and in the Unicode table, where there is one
        for (int f = 0; f < flips && b.size() > 4 + 256 * 16; ++f)
            b[4 + 256 * 16 + random() % (b.size() - 4 - 256 * 16)] = static_cast<uint8_t>(random());
        b.resize(random() % (b.size() + 1));
        std::string error;
        const auto font = parse_psf(b, error);
        ASSERT_TRUE(font.has_value() || !error.empty());
    }
}

using support::TempFolder;

TEST(PsfFont, LoadsPlainAndCompressedFiles) {
    TempFolder dir{"psf_test"};
    const auto bytes = psf1(16, 256);
    {
        std::ofstream out(dir.file("plain.psf"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    {
        gzFile gz = gzopen(dir.file("packed.psf.gz").c_str(), "wb");
        ASSERT_NE(gz, nullptr);
        gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(gz);
    }
    for (const char* name : {"plain.psf", "packed.psf.gz"}) {
        std::string error;
        auto f = load_psf_file(dir.file(name), error);
        ASSERT_TRUE(f) << name << ": " << error;
        expect_patterns(*f);
    }
}

TEST(PsfFont, MissingOrUnreadableFileSaysWhich) {
    TempFolder dir{"psf_test"};
    for (const std::string& path : {dir.file("absent.psf.gz"), dir.file("")}) {
        std::string error;
        EXPECT_FALSE(load_psf_file(path, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST(PsfFont, TheSystemConsoleFontIsTheVgaSet) {
    std::string error;
    auto f = load_psf_file(host::window::DEFAULT_FONT_PATH, error);
    if (!f) GTEST_SKIP() << error;
    ASSERT_EQ(f->glyph_count, 256u);
    // Code page 437 pictures: blank space, full block 219, and the letter A.
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(f->rows[32 * 16 + static_cast<size_t>(y)], 0);
        EXPECT_EQ(f->rows[219 * 16 + static_cast<size_t>(y)], 0xFF);
    }
    const uint8_t letter_a[16] = {0, 0, 0x10, 0x38, 0x6c, 0xc6, 0xc6, 0xfe, 0xc6, 0xc6, 0xc6, 0xc6, 0, 0, 0, 0};
    for (int y = 0; y < 16; ++y) EXPECT_EQ(f->rows[65 * 16 + static_cast<size_t>(y)], letter_a[y]) << y;
}

}  // namespace
