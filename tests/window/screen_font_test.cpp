// The screen's font: bytes 0 to 159 keep the VGA font's code page 437 pictures,
// bytes 160 to 255 show the Latin-1 letters the keys give, as drawn in a frame and
// held against the system's fonts read here independently.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "host/window/frame.h"
#include "host/window/palette.h"
#include "host/window/screen_font.h"
#include "reference_glyphs.h"
#include "screen_reader.h"

namespace {

using namespace host::window;
using wintest::GlyphRows;

constexpr uint8_t FG = 15, BG = 1;

host::Snapshot blank_snapshot() {
    host::Snapshot s;
    s.cells.fill(host::Cell{' ', FG, BG});
    return s;
}

std::function<uint32_t(int, int)> pixels_of(const Frame& f) {
    return [&f](int x, int y) {
        const uint8_t* p = &f.rgba[(static_cast<size_t>(y) * FRAME_WIDTH + static_cast<size_t>(x)) * 4];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    };
}

class ScreenFont : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto loaded = load_screen_font(error);
        ASSERT_TRUE(loaded) << error;
        font = *loaded;
        ASSERT_TRUE(reference.load(error)) << error;
    }
    Font font;
    wintest::ReferenceGlyphs reference;
};

TEST_F(ScreenFont, EveryByteIsDrawnAsItsLetter) {
    // All 256 bytes on the screen, one cell each, drawn into a frame.
    host::Snapshot s = blank_snapshot();
    for (int ch = 0; ch < 256; ++ch) s.cells[static_cast<size_t>(ch)] = host::Cell{static_cast<uint8_t>(ch), FG, BG};
    Frame frame;
    build_frame(s, std::nullopt, font, true, frame);
    const auto pixel = pixels_of(frame);
    std::map<std::string, std::string> sources;
    for (int ch = 0; ch < 256; ++ch) {
        const auto byte = static_cast<uint8_t>(ch);
        const GlyphRows drawn = wintest::cell_picture(pixel, 1 + ch / 80, 1 + ch % 80, VGA_PALETTE[FG]);
        std::string from;
        const GlyphRows want = reference.expected(byte, &from);
        ASSERT_NE(from, "nowhere") << ch;
        EXPECT_EQ(drawn, want) << "byte " << ch << " from the " << from << "\ndrawn:\n"
                               << wintest::glyph_art(drawn) << "expected:\n" << wintest::glyph_art(want);
        if (ch >= FIRST_LATIN1_LETTER) {
            sources[from].push_back(static_cast<char>(ch));
            // Code page 437 has another letter or sign at each of these bytes: its
            // picture there is never the one drawn.
            const auto cp437 = wintest::cp437_character(byte);
            ASSERT_TRUE(cp437) << ch;
            EXPECT_NE(*cp437, static_cast<char32_t>(ch));
            EXPECT_NE(drawn, reference.vga_at(byte)) << "byte " << ch << " drawn as code page 437's";
        }
    }
    // The VGA font lacks the letters it lacks; code page 850 fills every gap.
    EXPECT_EQ(sources["code page 850 font"],
              "\xa4\xa6\xa8\xa9\xad\xae\xaf\xb3\xb4\xb8\xb9\xbe\xc0\xc1\xc2\xc3\xc8\xca\xcb\xcc\xcd\xce\xcf\xd0\xd2\xd3"
              "\xd4\xd5\xd7\xd8\xd9\xda\xdb\xdd\xde\xe3\xf0\xf5\xf8\xfd\xfe");
    EXPECT_EQ(sources["code page 850 font"].size() + sources["VGA font, its Unicode table"].size(), 96u);
}

TEST(CodePage850, EveryLatin1LetterHasIconvsPlace) {
    for (int ch = FIRST_LATIN1_LETTER; ch < 256; ++ch)
        EXPECT_EQ(std::optional<uint8_t>(CP850_OF_LATIN1[static_cast<size_t>(ch - FIRST_LATIN1_LETTER)]),
                  wintest::cp850_place(static_cast<uint8_t>(ch)))
            << "Latin-1 " << ch;
}

TEST_F(ScreenFont, AMessageBoxShowsTheLettersToo) {
    const std::string text = "r\xe9sultat \xf8 \xc0 \xdf \xa3";
    const BoxView box{"Caption", text, false, 0};
    Frame frame;
    build_frame(blank_snapshot(), box, font, true, frame);
    const BoxLayout l = layout_box(box);
    const auto pixel = pixels_of(frame);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        const int col = l.left + 2 + static_cast<int>(i);
        const GlyphRows drawn = wintest::cell_picture(pixel, l.top + 2, col, VGA_PALETTE[0]);
        EXPECT_EQ(drawn, reference.expected(byte)) << "character " << i << " (" << int(byte) << ")";
    }
}

TEST_F(ScreenFont, AScreenReadsBackAsTheBytesTyped) {
    // The reader prefers the typed letters over code page 437's characters that
    // share their pictures (é and 130, ¶ and 20).
    host::Snapshot s = blank_snapshot();
    for (int ch = 32; ch < 256; ++ch) {
        if (ch >= 127 && ch < FIRST_LATIN1_LETTER) continue;
        s.cells[static_cast<size_t>(ch)] = host::Cell{static_cast<uint8_t>(ch), FG, BG};
    }
    Frame frame;
    build_frame(s, std::nullopt, font, true, frame);
    const auto cells = wintest::read_screen(font, pixels_of(frame));
    for (int ch = 33; ch < 256; ++ch) {
        if (ch >= 127 && ch <= FIRST_LATIN1_LETTER) continue;  // 160 is a blank
        EXPECT_EQ(cells[static_cast<size_t>(ch)].ch, ch);
    }
}

}  // namespace
