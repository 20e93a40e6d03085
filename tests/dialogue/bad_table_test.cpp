// Tables that are not tables: binary junk, NUL bytes, one enormous line. None may
// crash or hang the reader; each ends in the error or the message a user gets for a
// file of that shape.
#include <random>
#include <string>

#include "tests/dialogue/dialogue_fixture.h"

namespace {

using dialogue_test::data_line_number;
using dialogue_test::replace_line;
using dialogue_test::start_trapped;
using dialogue_test::TempFolder;
using dialogue_test::TrapRecord;

// Random bytes; `line_ends` decides whether CR and LF may occur. Byte 26 never does,
// since it would end the file at once.
std::string junk(size_t size, bool line_ends, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        unsigned b;
        do {
            b = random() & 0xFF;
        } while (b == 26 || (!line_ends && (b == 10 || b == 13)));
        c = static_cast<char>(b);
    }
    return bytes;
}

class BadTable : public ::testing::Test {
protected:
    void read(const std::string& content) {
        folder.write("table.txt", content);
        run.calculator().data().table_file_name = "table.txt";
        start_trapped(run, trap, [this] { run.calculator().read_far_field_table(); });
        ASSERT_TRUE(run.wait_idle(60000)) << run.screen_text();
    }
    void expect_trap(int32_t code, double label, int32_t location) {
        ASSERT_TRUE(trap.entered) << run.screen_text();
        EXPECT_EQ(trap.code, code);
        EXPECT_EQ(trap.label, label);
        EXPECT_EQ(trap.location, location);
    }

    TempFolder folder;
    support::HeadlessRun run{folder.path()};
    TrapRecord trap;
};

// A file of one line, however long and whatever its bytes, has no line 2: the first
// pass's skip of lines 1 to 12 reads past its end.
TEST_F(BadTable, OneLineOfJunkEndsInInputPastEnd) {
    read(junk(1 << 20, false, 1));
    expect_trap(62, 20, 282);
}

TEST_F(BadTable, OnlyNulBytesAreOneLineToo) {
    read(std::string(4096, '\0'));
    expect_trap(62, 20, 282);
}

TEST_F(BadTable, AHundredMegabyteLineIsReadWholeAndThenTheFileEnds) {
    read(std::string(100u << 20, '7'));
    expect_trap(62, 20, 282);
}

// Junk with line ends: its lines 13 and 14 start with no number, 0 - 0 is no 1-degree
// step, and the resolution message ends the run through the end prompt.
TEST_F(BadTable, JunkWithLineEndsFailsTheResolutionCheck) {
    std::string text = junk(3 << 20, true, 7);
    text = "header\r\n" + std::string(11, '\n') + "x13\r\ny14\r\n" + text;
    read(text);
    EXPECT_FALSE(trap.entered);
    EXPECT_EQ(run.row_trimmed(2), " The FF Table must be of 1 deg. resolution but is not!") << run.screen_text();
    EXPECT_EQ(run.row_trimmed(25), "Press any key to continue");
}

// A real table whose data lines carry NUL bytes around the gain: the NULs stay in the
// line, the gain field's number ends where the NUL begins, and the rest reads as usual.
TEST_F(BadTable, NulBytesInsideDataLinesStopTheNumberNotTheReading) {
    std::string text = support::far_field_table_text(support::constant_gain(0.0));
    const std::string with_nuls = std::string("  0") + std::string(22, '\0') + "    -12.5" + '\0' + "9";
    text = replace_line(text, data_line_number(0, -90), with_nuls);
    read(text);
    ASSERT_FALSE(trap.entered) << trap.code << " at " << trap.location;
    EXPECT_EQ(run.calculator().data().far_field[calc::grid_index(0, 180)], -12.5);
    EXPECT_EQ(run.calculator().data().far_field[calc::grid_index(1, 180)], 0.0);
}

// Gain fields of junk read as 0, or as the number the junk begins with; the reading
// completes and the last-line check still decides.
TEST_F(BadTable, JunkGainFieldsAreReadAsFarAsTheyAreNumbers) {
    std::string text = support::far_field_table_text(support::constant_gain(0.0));
    std::mt19937 random(11);
    for (int azimuth = 0; azimuth <= 360; azimuth += 37) {
        std::string line = support::data_line(azimuth, 0.0);
        for (size_t i = 25; i < 35 && i < line.size(); ++i) {
            unsigned b;
            do {
                b = random() & 0xFF;
            } while (b == 10 || b == 13 || b == 26);
            line[i] = static_cast<char>(b);
        }
        text = replace_line(text, data_line_number(azimuth, 0), line);
    }
    read(text);
    ASSERT_FALSE(trap.entered) << trap.code << " at " << trap.location;
    EXPECT_TRUE(run.thread_finished());
    EXPECT_EQ(run.calculator().data().alpha, 0);
}

}  // namespace
