// Accented letters typed into the real program's window: they reach the file
// system in its own encoding, UTF-8, while the results file keeps the typed
// Latin-1 letters, and the screen shows them as the letters typed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "host/window/palette.h"
#include "real_program.h"
#include "reference_glyphs.h"
#include "screen_reader.h"
#include "tests/support/expected_results.h"
#include "tests/support/headless.h"
#include "tests/support/table_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using wintest::Screen;

const std::string TABLE_PROMPT = " Enter FFTab's file name  _ _ _ .txt? ";
const std::string NAME_PROMPT = " Enter file name for Output? ";

// The same names three ways: as xdotool is given them (UTF-8), as the keys deliver
// them to the program (Latin-1), and on disk (UTF-8, ".txt" added to the results).
const std::string TABLE_TYPED = "yagi \xc3\xa9 432.txt";
const std::string TABLE_KEYS = "yagi \xe9 432.txt";
const std::string TABLE_ON_DISK = "yagi \xc3\xa9 432.txt";
const std::string RESULTS_TYPED = "r\xc3\xa9sultat \xc3\xa9";
const std::string RESULTS_KEYS = "r\xe9sultat \xe9";
const std::string RESULTS_ON_DISK = "r\xc3\xa9sultat \xc3\xa9.txt";

int row_starting(const Screen& s, const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        if (wintest::row_text(s, r).rfind(text, 0) == 0) return r;
    return 0;
}

// A beam that tilts with alpha, so that the rows of the file differ.
double beam(int /*azimuth*/, int elevation) { return elevation > 30 ? 6.0 : -6.0; }

class AccentedNames : public wintest::RealProgram {
protected:
    // The program's folder has a blank and an accent of its own: the name typed
    // is converted, the folder the system gives is not.
    AccentedNames() : RealProgram("my antennas/proj\xc3\xa9t") {}

    void start() {
        RealProgram::start();
        // Keys of their own for the accent, or xdotool's borrowed key may be read as another.
        ASSERT_TRUE(x->add_keysyms({"eacute"}));
    }

    Screen wait_for_row(const std::string& text) {
        return wait_for([&](const Screen& s) { return row_starting(s, text) != 0; }, 30s);
    }

    // Types a name at its prompt and checks, before Enter, that the screen shows the keys' bytes.
    void type_name(const std::string& prompt, const std::string& typed, const std::string& shown) {
        wait_for_row(prompt);
        type(typed);
        const Screen s = wait_for([&](const Screen& cells) {
            const int r = row_starting(cells, prompt);
            return r != 0 && wintest::row_text(cells, r).substr(prompt.size(), shown.size() + 1) == shown + " ";
        });
        const int r = row_starting(s, prompt);
        ASSERT_NE(r, 0);
        EXPECT_EQ(wintest::row_text(s, r).substr(prompt.size(), shown.size()), shown) << wintest::screen_dump(s);
        key("Return");
    }
};

// The same answers given to the calculator over the headless host, from the same
// folder and with the same Latin-1 name of the table: what the file must hold.
calc::RunData computed(const std::string& folder) {
    support::HeadlessRun run(folder);
    run.start();
    EXPECT_TRUE(run.wait_idle());
    for (const std::string line : {"50", "290", TABLE_KEYS.c_str(), "1", "", "N", "N"}) {
        if (line.empty()) run.type(" ");
        else run.type_line(line);
        EXPECT_TRUE(run.wait_idle(120000)) << run.screen_text();
    }
    EXPECT_TRUE(run.ended()) << run.screen_text();
    calc::RunData d = run.calculator().data();
    d.results_file_name = RESULTS_KEYS + ".txt";
    return d;
}

TEST_F(AccentedNames, ATableUnderAUtf8NameOpensAndTheResultsNameIsSavedInUtf8) {
    ASSERT_TRUE(support::write_far_field_table(program_folder + "/" + TABLE_ON_DISK, beam));
    start();
    wait_for_row(" Enter   Sky Temperature (K)? ");
    type("50\r");
    wait_for_row(" Enter Earth Temperature (K)? ");
    type("290\r");
    type_name(TABLE_PROMPT, TABLE_TYPED, TABLE_KEYS);
    wait_for_row(" Alpha is antenna tilting angle in degrees.");
    type("1\r");
    wait_for([](const Screen& s) { return wintest::row_text(s, 25).rfind(" Press any key to continue!", 0) == 0; },
             30s);
    key("space");
    wait_for_row(" Enter another range of alpha for computation (Y/N)?");
    type("n\r");
    wait_for_row(" Save last alpha choice results (Y/N)?");
    type("y\r");
    type_name(NAME_PROMPT, RESULTS_TYPED, RESULTS_KEYS);
    EXPECT_EQ(program.wait_exit(10000), 0) << support::read_file(dir.file("stderr.txt"));

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(program_folder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"orvane_lite", TABLE_ON_DISK, RESULTS_ON_DISK}));

    const std::string bytes = support::read_file(program_folder + "/" + RESULTS_ON_DISK);
    const std::vector<std::string> lines = support::crlf_lines(bytes);
    ASSERT_GT(lines.size(), 9u) << bytes;
    EXPECT_EQ(lines[1], "This output file name  : " + RESULTS_KEYS + ".txt");
    EXPECT_EQ(lines[8], "FF Table file name     : " + TABLE_KEYS);
    const support::Stamp stamp = support::stamp_of(bytes);
    EXPECT_EQ(bytes, support::expected_results_file(computed(program_folder), stamp.date, stamp.time));
}

// Letters of both sources of the screen's pictures: the VGA font's own (é ü ñ ç ß
// Å £ °) and those it lacks, drawn from the code page 850 font (ø À Õ × Þ ¤ © ¾ ý).
const std::string LETTERS_TYPED =
    "\xc3\xa9\xc3\xbc\xc3\xb1\xc3\xa7\xc3\x9f\xc3\x85\xc2\xa3\xc2\xb0"
    "\xc3\xb8\xc3\x80\xc3\x95\xc3\x97\xc3\x9e\xc2\xa4\xc2\xa9\xc2\xbe\xc3\xbd";
const std::string LETTERS_KEYS = "\xe9\xfc\xf1\xe7\xdf\xc5\xa3\xb0\xf8\xc0\xd5\xd7\xde\xa4\xa9\xbe\xfd";
const std::vector<std::string> LETTER_KEYSYMS = {
    "eacute", "udiaeresis", "ntilde",   "ccedilla", "ssharp",    "Aring",         "sterling", "degree", "oslash",
    "Agrave", "Otilde",     "multiply", "THORN",    "currency",  "copyright",     "threequarters", "yacute"};
const std::string EXAMPLE_TYPED = "antenne \xc3\xbc \xc3\xb1 \xc3\xa7 \xc3\xb8.txt";
const std::string EXAMPLE_KEYS = "antenne \xfc \xf1 \xe7 \xf8.txt";

class AccentedLetters : public AccentedNames {
protected:
    void SetUp() override {
        AccentedNames::SetUp();
        std::string error;
        ASSERT_TRUE(reference.load(error)) << error;
    }

    // Each cell from `col` on in `row` is drawn with the picture the system's fonts
    // give the letter of `keys`, checked on the window's pixels.
    void expect_drawn(int row, int col, const std::string& keys) {
        wintest::Picture p;
        ASSERT_TRUE(x->capture(window, p));
        const auto pixel = [&](int px, int py) { return p.at(px, py); };
        const Screen cells = wintest::read_screen(wintest::font(), pixel);
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto byte = static_cast<uint8_t>(keys[i]);
            const int c = col + static_cast<int>(i);
            const int fg = cells[static_cast<size_t>((row - 1) * 80 + c - 1)].fg;
            std::string from;
            const wintest::GlyphRows want = reference.expected(byte, &from);
            if (want == wintest::GlyphRows{}) {
                EXPECT_EQ(fg, -1) << "cell " << row << "," << c << " is not blank";
                continue;
            }
            ASSERT_GE(fg, 0) << "cell " << row << "," << c << "\n" << wintest::screen_dump(cells);
            const uint32_t fg_rgb = host::window::VGA_PALETTE[static_cast<size_t>(fg)];
            const wintest::GlyphRows drawn = wintest::cell_picture(pixel, row, c, fg_rgb);
            EXPECT_EQ(drawn, want) << "byte " << int(byte) << " (from the " << from << ") drawn as\n"
                                   << wintest::glyph_art(drawn) << "instead of\n" << wintest::glyph_art(want);
        }
    }

    wintest::ReferenceGlyphs reference;
};

TEST_F(AccentedLetters, AreDrawnAsTheLettersTypedAndTheTableStillOpens) {
    ASSERT_TRUE(support::write_far_field_table(program_folder + "/" + EXAMPLE_TYPED, beam));
    RealProgram::start();
    ASSERT_TRUE(x->add_keysyms(LETTER_KEYSYMS));
    wait_for_row(" Enter   Sky Temperature (K)? ");
    type("50\r");
    wait_for_row(" Enter Earth Temperature (K)? ");
    type("290\r");
    wait_for_row(TABLE_PROMPT);
    const int col = static_cast<int>(TABLE_PROMPT.size()) + 1;

    // Letters of both fonts, then taken back with Backspace.
    type(LETTERS_TYPED);
    const Screen s = wait_for([&](const Screen& cells) {
        const int r = row_starting(cells, TABLE_PROMPT);
        return r != 0 && wintest::row_text(cells, r).substr(TABLE_PROMPT.size(), LETTERS_KEYS.size()) == LETTERS_KEYS;
    });
    const int row = row_starting(s, TABLE_PROMPT);
    ASSERT_NE(row, 0);
    expect_drawn(row, col, LETTERS_KEYS);
    for (size_t i = 0; i < LETTERS_KEYS.size(); ++i) key("BackSpace");
    wait_for([&](const Screen& cells) {
        return wintest::trimmed(wintest::row_text(cells, row)) + " " == TABLE_PROMPT;
    });

    // The name of a table that is there: shown as typed, and opened.
    type(EXAMPLE_TYPED);
    wait_for([&](const Screen& cells) {
        return wintest::row_text(cells, row).substr(TABLE_PROMPT.size(), EXAMPLE_KEYS.size() + 1) == EXAMPLE_KEYS + " ";
    });
    expect_drawn(row, col, EXAMPLE_KEYS);
    key("Return");
    wait_for_row(" Alpha is antenna tilting angle in degrees.");
}

}  // namespace
