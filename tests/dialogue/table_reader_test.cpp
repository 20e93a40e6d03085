// The far-field table reader on generated tables: what it stores, what it shows, and
// which error and location label a short file leaves for the trap.
#include <cmath>
#include <string>
#include <vector>

#include "calculator/integration.h"
#include "tests/dialogue/dialogue_fixture.h"

namespace {

using dialogue_test::data_line_number;
using dialogue_test::replace_line;
using dialogue_test::row_in_colour;
using dialogue_test::start_trapped;
using dialogue_test::TempFolder;
using dialogue_test::TrapRecord;

// Written out to full double precision so the expected integrands below can be held to a relative
// error of 1e-12.
constexpr double PI = 3.141592653589793;
// The solid angle of one 1° by 1° cell at theta 90, (π/180)² ≈ 3.04617e-4; the horizon test checks
// this value on its own.
const double AREA = (PI / 180) * (PI / 180);

// The five rows the reader prints before its work, starting with an empty one; expect_wait_notice
// compares them with screen rows 1 to 5. The 65,341 is 361 azimuths times 181 elevations.
const std::vector<std::string> WAIT_NOTICE = {
    "",
    " Extracting the 65,341 Tot_dB values from the FF Table,",
    " looking at any possible comma and computing",
    " the 65,341 elements for the double integration,",
    " please, wait ...",
};
// Shown on row 7 only in the cases ReaderComma marks with a notice; otherwise row 7 stays empty.
const std::string COMMA_NOTICE = " Replacing commas by dots, please wait a little more!";

// Tables give elevation, from +90 at the zenith to -90 at the nadir, and the grid is indexed by
// theta = 90 - elevation. For example, azimuth 0 at elevation 90 is theta 0, which the first test
// finds at index 1.
int index_of(int azimuth, int elevation) { return calc::grid_index(azimuth, 90 - elevation); }

// Each test gets a fresh temporary folder, a headless run rooted in it, and a trap record that
// start_trapped fills if the reader raises an error.
class Reader : public ::testing::Test {
protected:
    // Writes the table and runs the reader on it with the trap armed.
    void read(const std::string& name, const std::string& content) {
        // The file is written before the read so that the reader finds it in the run's folder.
        folder.write(name, content);
        read_existing(name);
    }
    // The reader takes the file name from RunData, so the name must be stored there before it
    // starts.
    void read_existing(const std::string& name) {
        run.calculator().data().table_file_name = name;
        // With the trap armed, an error raised by the reader lands in trap instead of ending the
        // run, so a test can inspect its code and label.
        start_trapped(run, trap, [this] { run.calculator().read_far_field_table(); });
        // A failed wait returns only from this helper, and the screen is printed. The calling test
        // still runs its own checks.
        ASSERT_TRUE(run.wait_idle()) << run.screen_text();
    }
    const calc::RunData& data() { return run.calculator().data(); }
    // Compares rows 1 to 5 with WAIT_NOTICE and checks that each is drawn in colour 7.
    void expect_wait_notice() {
        for (size_t i = 0; i < WAIT_NOTICE.size(); ++i) {
            EXPECT_EQ(run.row_trimmed(static_cast<int>(i) + 1), WAIT_NOTICE[i]);
            EXPECT_TRUE(row_in_colour(run, static_cast<int>(i) + 1, 7));
        }
    }

    // Members are built in declaration order, so the folder exists before run takes its path. They
    // are destroyed in reverse, so the run goes before its folder.
    TempFolder folder;
    support::HeadlessRun run{folder.path()};
    TrapRecord trap;
};

// Every gain tells its own direction, so a misplaced element cannot hide.
double direction_code(int azimuth, int elevation) { return azimuth * 0.1 + (elevation + 90) * 1e-4; }

// The generator gives every direction a unique gain, so this test catches a value stored at the
// wrong index, a wrong integrand, and a wrong maximum, title or alpha in a single read.
TEST_F(Reader, StoresEveryGainAtItsIndexWithItsIntegrandAndSetsTitleAndAlpha) {
    support::TableOptions options;
    // direction_code steps by 1e-4 per degree of elevation, so at least four decimals are needed;
    // five keep every code exact in the text.
    options.gain_decimals = 5;
    // Set to a non-zero value beforehand so that the check below shows the reader resets alpha to
    // 0.
    run.calculator().data().alpha = 7;
    read("pattern.txt", support::far_field_table_text(direction_code, options));
    ASSERT_FALSE(trap.entered) << trap.code;
    ASSERT_TRUE(run.thread_finished());

    const calc::RunData& d = data();
    // The grid is 1-based, with 181 thetas per azimuth. Azimuth 0 spans indices 1 to 181 (theta 90
    // is at 91), azimuth 1 starts at 182, and azimuth 360 at theta 180 is 360·181 + 181 = 65341.
    EXPECT_NEAR(d.far_field[1], direction_code(0, 90), 1e-9);        // phi 0, theta 0
    EXPECT_NEAR(d.far_field[91], direction_code(0, 0), 1e-9);        // phi 0, theta 90
    EXPECT_NEAR(d.far_field[182], direction_code(1, 90), 1e-9);      // phi 1, theta 0
    EXPECT_NEAR(d.far_field[65341], direction_code(360, -90), 1e-9); // phi 360, theta 180
    // Index 0 lies outside the grid and stays zero in both arrays.
    EXPECT_EQ(d.far_field[0], 0.0);
    EXPECT_EQ(d.integrand[0], 0.0);
    // The test counts failures instead of asserting each element, so a bad read reports two
    // numbers and not thousands of lines.
    int misplaced = 0;
    int bad_integrand = 0;
    for (int azimuth = 0; azimuth <= 360; ++azimuth) {
        for (int elevation = -90; elevation <= 90; ++elevation) {
            const int k = index_of(azimuth, elevation);
            const double gain = direction_code(azimuth, elevation);
            if (std::fabs(d.far_field[k] - gain) > 1e-9) ++misplaced;
            const int theta = 90 - elevation;
            // The integrand is the linear gain 10^(dB/10) times sin(theta) times the cell area.
            // For example, 0 dBi at theta 90 gives 1·1·AREA.
            const double expected = std::pow(10.0, gain / 10) * std::sin(PI / 180 * theta) * AREA;
            // sin(0) is exactly zero, so theta 0 must give exactly zero. Elsewhere the value must
            // be positive, which also rejects NaN, and within 1e-12 relative of the expected
            // value.
            if (theta == 0) {
                if (d.integrand[k] != 0.0) ++bad_integrand;
            } else if (!(d.integrand[k] > 0) || std::fabs(d.integrand[k] - expected) > 1e-12 * expected) {
                ++bad_integrand;
            }
        }
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(bad_integrand, 0);
    // The largest code is at azimuth 360, elevation +90.
    EXPECT_FLOAT_EQ(d.max_gain, static_cast<float>(direction_code(360, 90)));
    // Elevation +90 is reported as theta 0.
    EXPECT_EQ(d.max_gain_phi, 360);
    EXPECT_EQ(d.max_gain_theta, 0);
    EXPECT_EQ(d.alpha, 0);
    // The title is the program's name, nine blanks, then "FFTab: " and the file name as typed.
    EXPECT_EQ(run.title(), std::string("Orvane_lite v1.56") + std::string(9, ' ') + "FFTab: pattern.txt");
    // At least 2000 ms of the run's virtual clock pass during the read.
    EXPECT_GE(run.virtual_ms(), 2000);
    expect_wait_notice();
    // A table written with dots gets no comma notice, so rows 6 and 7 stay empty.
    EXPECT_EQ(run.row_trimmed(6), "");
    EXPECT_EQ(run.row_trimmed(7), "");
}

TEST_F(Reader, ALineEndingBeforeTheGainFieldReadsZeroDbi) {
    std::string text = support::far_field_table_text(support::constant_gain(-3.0));
    // Only the line for azimuth 5, elevation 10 is replaced, by one whose text stops before the
    // gain column.
    text = replace_line(text, data_line_number(5, 10), "  5   short line");
    read("short.txt", text);
    ASSERT_FALSE(trap.entered) << trap.code;
    const calc::RunData& d = data();
    // A missing gain field reads as 0 dBi, so the integrand is 10^0·sin(80°)·AREA, with theta = 90
    // − 10 = 80.
    EXPECT_EQ(d.far_field[index_of(5, 10)], 0.0);
    EXPECT_NEAR(d.integrand[index_of(5, 10)], std::sin(PI / 180 * 80) * AREA, 1e-18);
    // The neighbouring element keeps its -3 dBi, so the short line did not shift the lines that
    // follow it.
    EXPECT_EQ(d.far_field[index_of(6, 10)], -3.0);
    EXPECT_NEAR(d.integrand[index_of(6, 10)], std::pow(10.0, -0.3) * std::sin(PI / 180 * 80) * AREA, 1e-18);
}

TEST(ReaderHorizon, ZeroDbiElementOnTheHorizonIsTheAreaFactor) {
    TempFolder folder;
    folder.write("zero.txt", support::far_field_table_text(support::constant_gain(0.0)));
    support::HeadlessRun run{folder.path()};
    TrapRecord trap;
    run.calculator().data().table_file_name = "zero.txt";
    start_trapped(run, trap, [&run] { run.calculator().read_far_field_table(); });
    ASSERT_TRUE(run.wait_idle());
    ASSERT_FALSE(trap.entered);
    const calc::RunData& d = run.calculator().data();
    // Index 91 is phi 0, theta 90: 10^0·sin(90°)·AREA = AREA ≈ 3.04617e-4.
    EXPECT_NEAR(d.integrand[91], 3.04617e-4, 1e-9);
    EXPECT_EQ(d.integrand[1], 0.0);            // theta 0
    // sin(π) in double is about 1.22e-16, and times AREA that is about 3.7e-20: positive, yet
    // below 1e-18.
    EXPECT_GT(d.integrand[65341], 0.0);        // theta 180: the sine of the double pi
    EXPECT_LT(d.integrand[65341], 1e-18);
    // Equal gains everywhere: the first read is theta 180, then the horizon rule.
    EXPECT_EQ(d.max_gain, 0.0f);
    EXPECT_EQ(d.max_gain_phi, 0);
    EXPECT_EQ(d.max_gain_theta, 90);
}

// Each case builds a table that has the base gain everywhere except at the listed peaks.
struct MaximumCase {
    const char* name;
    double base;                                 // gain everywhere else
    std::vector<std::array<double, 3>> peaks;   // azimuth, elevation, gain
    float max_gain;
    int phi;
    int theta;
};

// Equal peaks keep the one read first: the lower elevation (theta 91 rather than 80) and the lower
// azimuth (90 rather than 270). A peak on the horizon sets theta to 90 but keeps the azimuth
// already found (180). The maximum starts at -1000 at phi 0, theta 0, so a base of -1001 leaves it
// there, while -1000 on the horizon still moves theta to 90.
TEST(ReaderMaximum, FirstReadWinsTiesAndTheHorizonRuleMovesTheta) {
    const MaximumCase cases[] = {
        {"lower elevation wins", 0, {{0, -1, 12.34}, {0, 10, 12.34}}, 12.34f, 0, 91},
        {"lower azimuth wins", 0, {{270, 15, 12.34}, {90, 15, 12.34}}, 12.34f, 90, 75},
        {"horizon at azimuth 0 takes theta", 0, {{0, -1, 12.34}, {0, 0, 12.34}}, 12.34f, 0, 90},
        {"horizon keeps the azimuth found", 0, {{180, -5, 12.34}, {0, 0, 12.34}}, 12.34f, 180, 90},
        {"all at most -1000", -1001, {}, -1000.0f, 0, 0},
        {"-1000 on the horizon", -1001, {{0, 0, -1000}}, -1000.0f, 0, 90},
    };
    for (const MaximumCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // The peaks and base are captured by value, so the generator holds its own copies.
        const auto peaks = c.peaks;
        const double base = c.base;
        folder.write("t.txt", support::far_field_table_text([peaks, base](int azimuth, int elevation) {
            for (const auto& p : peaks) {
                // The first listed peak that matches the direction gives the gain; no case lists
                // the same direction twice.
                if (p[0] == azimuth && p[1] == elevation) return p[2];
            }
            return base;
        }));
        support::HeadlessRun run{folder.path()};
        TrapRecord trap;
        run.calculator().data().table_file_name = "t.txt";
        start_trapped(run, trap, [&run] { run.calculator().read_far_field_table(); });
        ASSERT_TRUE(run.wait_idle());
        ASSERT_FALSE(trap.entered);
        const calc::RunData& d = run.calculator().data();
        EXPECT_EQ(d.max_gain, c.max_gain);
        EXPECT_EQ(d.max_gain_phi, c.phi);
        EXPECT_EQ(d.max_gain_theta, c.theta);
    }
}

// gain_decimals decides the column where the comma falls in each data line.
struct CommaCase {
    const char* name;
    int decimals;
    bool dot_on_first_line;
    bool notice;
    double read_as;  // what -3.25 reads as
};

TEST(ReaderComma, NoticeOnlyForACommaAtFiveOrEightOnTheFirstDataLine) {
    // From the case names: a comma at column 8 is repaired with a notice, and one at column 5
    // brings the notice but reads -3.0. A comma at column 7 is left in place and cuts the number
    // to -3.0. Once the first data line uses a dot, later commas are repaired without a notice.
    const CommaCase cases[] = {
        {"comma at 8 is repaired", 2, false, true, -3.25},
        {"comma at 5 keeps the last two characters", 5, false, true, -3.0},
        {"comma at 7 is left and the number stops there", 3, false, false, -3.0},
        {"commas from the second line on are repaired silently", 2, true, false, -3.25},
    };
    for (const CommaCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        support::TableOptions options;
        options.decimal_comma = true;
        options.gain_decimals = c.decimals;
        std::string text = support::far_field_table_text(support::constant_gain(-3.25), options);
        if (c.dot_on_first_line) {
            support::TableOptions dot = options;
            dot.decimal_comma = false;
            text = replace_line(text, 13, support::data_line(0, -3.25, dot));
        }
        folder.write("c.txt", text);
        support::HeadlessRun run{folder.path()};
        TrapRecord trap;
        run.calculator().data().table_file_name = "c.txt";
        start_trapped(run, trap, [&run] { run.calculator().read_far_field_table(); });
        ASSERT_TRUE(run.wait_idle());
        ASSERT_FALSE(trap.entered);
        const calc::RunData& d = run.calculator().data();
        EXPECT_EQ(d.far_field[index_of(200, 30)], c.read_as);
        EXPECT_EQ(d.far_field[index_of(0, -90)], c.dot_on_first_line ? -3.25 : c.read_as);
        EXPECT_EQ(run.row_trimmed(5), " please, wait ...");
        EXPECT_EQ(run.row_trimmed(6), "");
        // The notice row and the empty row after it move the cursor from row 6 to row 9.
        if (c.notice) {
            EXPECT_EQ(run.row_trimmed(7), COMMA_NOTICE);
            EXPECT_TRUE(row_in_colour(run, 7, 9));
            EXPECT_EQ(run.row_trimmed(8), "");
            EXPECT_EQ(run.cursor_row(), 9);
        } else {
            EXPECT_EQ(run.row_trimmed(7), "");
            EXPECT_EQ(run.cursor_row(), 6);
        }
    }
}

// A line_count of -2 writes no file, -1 writes content as it stands, and 0 or more writes a
// generated table cut to that many lines.
struct ShortFile {
    const char* name;
    std::string content;  // used when line_count < 0
    int64_t line_count;
    int32_t code;
    double label;
    int32_t location;  // 0: not asserted
};

TEST(ReaderErrors, AFileThatEndsEarlyLeavesErrorAndLabelForTheTrap) {
    // A missing file and a file cut short report different codes, and each early stop reports its
    // own location. A table has 9 file header lines, then blocks of 3 header lines and 361 data
    // lines. At 373 = 9 + 3 + 361 the file ends just before the second block's header, and each
    // further line adds 10 to the label, up to 130 before a data line. 65,892 is one line short of
    // the full 9 + 181·364 = 65,893.
    const ShortFile cases[] = {
        {"missing file", "", -2, 53, 20, 279},
        {"empty file", "", -1, 62, 20, 282},
        {"first byte 26", "\x1a line\r\n", -1, 62, 20, 282},
        {"12 lines", "", 12, 62, 20, 284},
        {"13 lines", "", 13, 62, 20, 287},
        {"ends before a block header", "", 373, 62, 100, 0},
        {"ends after one header line", "", 374, 62, 110, 0},
        {"ends after two header lines", "", 375, 62, 120, 0},
        {"ends before a data line", "", 376, 62, 130, 0},
        {"65,892 lines", "", 65892, 62, 130, 0},
    };
    for (const ShortFile& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.line_count >= 0) {
            support::TableOptions options;
            options.line_count = c.line_count;
            folder.write("s.txt", support::far_field_table_text(support::constant_gain(1.0), options));
        } else if (c.line_count == -1) {
            folder.write("s.txt", c.content);
        }
        support::HeadlessRun run{folder.path()};
        TrapRecord trap;
        run.calculator().data().table_file_name = "s.txt";
        start_trapped(run, trap, [&run] { run.calculator().read_far_field_table(); });
        ASSERT_TRUE(run.wait_idle());
        // Every case ends in the trap; none finishes the read.
        ASSERT_TRUE(trap.entered);
        EXPECT_EQ(trap.code, c.code);
        EXPECT_EQ(trap.label, c.label);
        if (c.location != 0) {
            EXPECT_EQ(trap.location, c.location);
        }
    }
}

TEST(ReaderErrors, ALongerFileIsAcceptedAndItsRestIsNotRead) {
    TempFolder folder;
    support::TableOptions options;
    // Seven lines past a complete table. The read finishes, and the maximum is the constant 1 dBi.
    options.line_count = 65900;
    folder.write("long.txt", support::far_field_table_text(support::constant_gain(1.0), options));
    support::HeadlessRun run{folder.path()};
    TrapRecord trap;
    run.calculator().data().table_file_name = "long.txt";
    start_trapped(run, trap, [&run] { run.calculator().read_far_field_table(); });
    ASSERT_TRUE(run.wait_idle());
    EXPECT_FALSE(trap.entered);
    EXPECT_TRUE(run.thread_finished());
    EXPECT_EQ(run.calculator().data().max_gain, 1.0f);
}

struct ResolutionCase {
    const char* line_13;
    const char* line_14;
    bool passes;
};

// Lines 13 and 14 alone decide: a 14-line file that passes fails later, at the
// first data line the second pass cannot read.
TEST(ReaderResolution, OnlyTheDifferenceOfTheFirstThreeCharactersCounts) {
    const ResolutionCase cases[] = {
        {"  0  x", "  1  x", true},
        {"359", "360", true},
        {"  0  x", "  5  x", false},
        {"abc", "xyz", false},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(std::string(c.line_13) + " / " + c.line_14);
        TempFolder folder;
        std::string text;
        for (int i = 1; i <= 12; ++i) text += "header\r\n";
        text += std::string(c.line_13) + "\r\n" + c.line_14 + "\r\n";
        folder.write("r.txt", text);
        support::HeadlessRun run{folder.path()};
        TrapRecord trap;
        run.calculator().data().table_file_name = "r.txt";
        start_trapped(run, trap, [&run] { run.calculator().read_far_field_table(); });
        ASSERT_TRUE(run.wait_idle());
        if (c.passes) {
            ASSERT_TRUE(trap.entered);
            // A passing file then runs out at its first data line after the check, which reports
            // code 62, label 130.
            EXPECT_EQ(trap.code, 62);
            EXPECT_EQ(trap.label, 130);
        } else {
            EXPECT_FALSE(trap.entered);
            EXPECT_EQ(run.row_trimmed(2), " The FF Table must be of 1 deg. resolution but is not!");
            // The run is not ended; it waits at the end prompt.
            EXPECT_FALSE(run.ended());
        }
    }
}

struct FatalCase {
    const char* name;
    support::TableOptions options;
    int first_row;  // the empty row before the message
    std::vector<std::string> message;
};

// The two fatal messages end in the host's end prompt, which discards the keys typed
// before it and waits for a new one.
TEST(ReaderFatal, ResolutionAndFormatMessagesEndThroughTheEndPrompt) {
    support::TableOptions five_degrees;
    // A 5° azimuth step makes the first two data lines differ by 5, which fails the resolution
    // check.
    five_degrees.azimuth_step = 5;
    support::TableOptions blank_before_360;
    // This last line begins with a blank and " 360", which differs at its start from "3600"; the
    // next test shows a line beginning "3600" is accepted.
    blank_before_360.last_line = " 360     0.00     0.00     0.00";
    // The resolution message comes before the wait notice, so its empty row is row 1. The format
    // message follows the five notice rows, so it starts at row 6.
    const FatalCase cases[] = {
        {"5-degree table", five_degrees, 1, {" The FF Table must be of 1 deg. resolution but is not!"}},
        {"last line \" 360\"", blank_before_360, 6,
         {" The FF Table file is not in accordance with the right format",
          " (number of lines and/or content of lines)."}},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("f.txt", support::far_field_table_text(support::constant_gain(0.0), c.options));
        support::HeadlessRun run{folder.path()};
        TrapRecord trap;
        run.calculator().data().table_file_name = "f.txt";
        run.type("ab");  // typed before the end prompt: not the key it waits for
        start_trapped(run, trap, [&run] { run.calculator().read_far_field_table(); });
        ASSERT_TRUE(run.wait_idle());
        EXPECT_FALSE(trap.entered);
        // Each fatal message beeps exactly once.
        EXPECT_EQ(run.beeps(), 1);
        int r = c.first_row;
        EXPECT_EQ(run.row_trimmed(r++), "");
        for (const std::string& m : c.message) {
            EXPECT_EQ(run.row_trimmed(r), m) << run.screen_text();
            EXPECT_TRUE(row_in_colour(run, r, 12));
            ++r;
        }
        EXPECT_EQ(run.row_trimmed(r++), "");
        EXPECT_EQ(run.row_trimmed(r), " Please close the program window ...");
        EXPECT_TRUE(row_in_colour(run, r, 9));
        EXPECT_EQ(run.row_trimmed(25), "Press any key to continue");
        EXPECT_FALSE(run.ended());
        // Only a key typed after the prompt ends the run, and the exit code is 0.
        run.type("x");
        ASSERT_TRUE(run.wait_idle());
        EXPECT_TRUE(dialogue_test::wait_ended(run));
        EXPECT_EQ(run.exit_code(), 0);
    }
}

TEST(ReaderFatal, ALastLineThatBeginsWith3600Passes) {
    TempFolder folder;
    support::TableOptions options;
    options.last_line = "3600 anything";
    folder.write("ok.txt", support::far_field_table_text(support::constant_gain(0.0), options));
    support::HeadlessRun run{folder.path()};
    TrapRecord trap;
    run.calculator().data().table_file_name = "ok.txt";
    start_trapped(run, trap, [&run] { run.calculator().read_far_field_table(); });
    ASSERT_TRUE(run.wait_idle());
    EXPECT_FALSE(trap.entered);
    EXPECT_TRUE(run.thread_finished());
    EXPECT_FALSE(run.ended());
}

}  // namespace
