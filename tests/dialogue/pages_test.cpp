// The alpha menu, the result pages and their summary, the own range and the single
// alpha, and the run-time errors of the average gain and of a row.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/dialogue/dialogue_fixture.h"

namespace {

using dialogue_test::PRESS_ANY_KEY;
using dialogue_test::result_row_text;
using dialogue_test::row_in_colour;
using dialogue_test::start_trapped;
using dialogue_test::TempFolder;
using dialogue_test::TrapRecord;

const std::string HEADER = " Alpha (deg.)  T_pattern (K)   T_loss (K)   T_total (K)     G/T (dB)";
// Prompts keep their trailing blank. They are matched against the untrimmed row with substr, or
// with the blank cut off when compared to a trimmed row.
const std::string MENU_PROMPT = " Enter # =>? ";
const std::string ANOTHER_RANGE = " Enter another range of alpha for computation (Y/N)?";
const std::string FIRST_PROMPT = " Your choice for the first alpha value? ";
const std::string LAST_PROMPT = " Your choice for the  last alpha value? ";
const std::string SINGLE_PROMPT = " Your choice for alpha? ";
const std::string FIRST_RANGE_MESSAGE = " First alpha value must be contained between 0 and 89 deg. inclusively!";
const std::string LAST_NOT_GREATER_MESSAGE = " Last alpha value must be greater than the first alpha value!";
const std::string LAST_ABOVE_90_MESSAGE = " Maximum last alpha value is equal to 90 deg.!";
const std::string SINGLE_RANGE_MESSAGE = " Alpha must be between 0 to 90 degr. inclusively!";

// Screen rows 1 to 7 in order; the last, empty entry requires row 7 to be blank.
const std::vector<std::string> MENU = {
    " Alpha is antenna tilting angle in degrees.",
    " Now enter range of alpha for computation:",
    "  - for alpha 0 - 90 degr., step 5 deg.: type \"1\",",
    "  - for alpha 0 - 90 degr., step 1 deg.: type \"2\",",
    "  - for your own alpha value range     : type \"3\",",
    "  - for a single alpha value           : type \"4\"",
    "",
};

// Right-aligns an alpha to the two-character field of a result row: 5 gives " 5", 30 gives "30".
std::string alpha_field(int alpha) { return alpha < 10 ? " " + std::to_string(alpha) : std::to_string(alpha); }

// Two full-size tables shared by the whole file: 0 dBi and -3 dBi everywhere.
class Road : public ::testing::Test {
protected:
    // The tables are written once for the whole suite. deep.txt, at -500 dBi everywhere, is the
    // table the error test uses for a zero average gain.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        support::write_far_field_table(folder_->file("zero.txt"), support::constant_gain(0.0));
        support::write_far_field_table(folder_->file("minus3.txt"), support::constant_gain(-3.0));
        support::write_far_field_table(folder_->file("deep.txt"), support::constant_gain(-500.0));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after
    // a failed wait or answer.
    void wait() { ASSERT_TRUE(run.wait_idle()) << run.screen_text(); }
    void answer(const std::string& text) { ASSERT_TRUE(support::type_and_wait(run, text)) << run.screen_text(); }
    // The default temperatures are the ones TEMPERATURES_50_290 expects in the summary.
    void to_menu(const std::string& table, const std::string& sky = "50", const std::string& earth = "290") {
        ASSERT_TRUE(support::run_to_menu(run, sky, earth, table)) << run.screen_text();
    }
    void expect_menu() {
        for (size_t i = 0; i < MENU.size(); ++i) EXPECT_EQ(run.row_trimmed(static_cast<int>(i) + 1), MENU[i]);
        // The prompt row is compared untrimmed, trailing blank included, because the cursor waits
        // behind it.
        EXPECT_EQ(run.row(8).substr(0, MENU_PROMPT.size()), MENU_PROMPT);
    }
    // A page of rows first..last (step 1 unless given): summary untouched here, the
    // header on row 4, the rows from row 5, the alpha 30 row in colour 12, the
    // bottom line on row 25.
    void expect_page(int first, int last, int step = 1) {
        EXPECT_EQ(run.row_trimmed(4), HEADER) << run.screen_text();
        EXPECT_TRUE(row_in_colour(run, 4, 14));
        int r = 5;
        // The alpha sits in columns 7 and 8, after result_row_text's six leading blanks. Example:
        // 0 to 90 step 5 fills rows 5 to 23, which leaves only row 24 to be blank.
        for (int alpha = first; alpha <= last; alpha += step, ++r) {
            EXPECT_EQ(run.row(r).substr(6, 2), alpha_field(alpha)) << "row " << r << "\n" << run.screen_text();
            EXPECT_TRUE(row_in_colour(run, r, alpha == 30 ? 12 : 14));
        }
        for (; r <= 24; ++r) EXPECT_EQ(run.row_trimmed(r), "") << "row " << r;
        EXPECT_EQ(run.row_trimmed(25), PRESS_ANY_KEY);
        EXPECT_TRUE(row_in_colour(run, 25, 9));
    }
    void expect_mode_one(const std::vector<std::string>& summary, const std::vector<std::string>& row);
    void expect_another_range_question() {
        EXPECT_EQ(run.row_trimmed(1), ANOTHER_RANGE) << run.screen_text();
    }

    static TempFolder* folder_;
    // Built from folder_, so it relies on SetUpTestSuite having run before any fixture object is
    // made.
    support::HeadlessRun run{folder_->path()};
};

TempFolder* Road::folder_ = nullptr;

// 39 blanks separate the sky and earth fields. These are the values to_menu types by default.
const std::string TEMPERATURES_50_290 = "  T_sky =   50.00 K" + std::string(39, ' ') + " T_earth =  290.00 K";

// Mode 1 on a table with one gain everywhere: the summary, 19 equal rows, no beep.
void Road::expect_mode_one(const std::vector<std::string>& summary, const std::vector<std::string>& row) {
    expect_menu();
    // Taken before the choice, so the later comparison proves that mode 1 made no beep at all.
    const int beeps = run.beeps();
    answer("1");
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(run.row_trimmed(r), summary[static_cast<size_t>(r - 1)]);
    EXPECT_TRUE(row_in_colour(run, 1, 15));
    EXPECT_TRUE(row_in_colour(run, 2, 15));
    EXPECT_TRUE(row_in_colour(run, 3, 9));
    expect_page(0, 90, 5);
    // Alphas 0 to 90 step 5 give (90 - 0) / 5 + 1 = 19 rows. Every row is the same because the
    // gain is constant.
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(run.row_trimmed(5 + i), result_row_text(alpha_field(5 * i), row[0], row[1], row[2], row[3]))
            << "alpha " << 5 * i;
    }
    EXPECT_EQ(run.beeps(), beeps);
    const calc::AlphaRange range = run.calculator().data().range;
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.last, 90);
    EXPECT_EQ(range.step, 5);
    // Any key ends the page's wait; the another-range question then takes row 1.
    run.type("k");
    wait();
    expect_another_range_question();
}

TEST_F(Road, ModeOneWithZeroDbiEverywhere) {
    to_menu("zero.txt");
    // At 0 dBi the average gain is exactly 1, so the summary adds the rounded-to-1 ending.
    expect_mode_one({" Average Gain = 1.000 (/) = -0.00 dBi, rounded to 1 (0 dBi)!",
                     " Max Gain = + 0.00 dBi at azimuth =   0 degree(s) and elevation =   0 degree(s)",
                     TEMPERATURES_50_290},
                    {" 170.00", "  0.00", " 170.00", "-22.304"});
}

TEST_F(Road, ModeOneWithMinusThreeDbiEverywhere) {
    to_menu("minus3.txt");
    expect_mode_one({" Average Gain = 0.501 (/) = -3.00 dBi",
                     " Max Gain = - 3.00 dBi at azimuth =   0 degree(s) and elevation =   0 degree(s)",
                     TEMPERATURES_50_290},
                    {" 170.00", "288.64", " 229.86", "-26.615"});
}

TEST_F(Road, InvalidMenuChoicesGiveTheErrorBlockOnRowsNineToTwelve) {
    to_menu("zero.txt");
    // The empty entry is rejected like the out-of-range digits.
    const std::vector<std::string> entries = {"0", "5", "-1", ""};
    int beeps = run.beeps();
    for (const std::string& entry : entries) {
        SCOPED_TRACE("entry \"" + entry + "\"");
        expect_menu();
        // The colons of the four choices stand in column 40.
        for (int r = 3; r <= 6; ++r) EXPECT_EQ(run.row(r)[39], ':');
        answer(entry);
        EXPECT_EQ(run.beeps(), ++beeps);
        // The echoed row is the prompt without its trailing blank, then a blank and the entry. An
        // empty entry leaves only the prompt.
        EXPECT_EQ(run.row_trimmed(8), MENU_PROMPT.substr(0, MENU_PROMPT.size() - 1) + (entry.empty() ? "" : " " + entry));
        EXPECT_EQ(run.row_trimmed(9), "");
        EXPECT_EQ(run.row_trimmed(10), " Enter only 1, 2, 3 or 4 for your choice!");
        EXPECT_TRUE(row_in_colour(run, 10, 12));
        EXPECT_EQ(run.row_trimmed(11), "");
        EXPECT_EQ(run.row_trimmed(12), PRESS_ANY_KEY);
        EXPECT_TRUE(row_in_colour(run, 12, 9));
        run.type("k");
        wait();
        EXPECT_EQ(run.row_trimmed(9), "");
        EXPECT_EQ(run.row_trimmed(10), "");
        EXPECT_EQ(run.calculator().data().range.step, 0);  // nothing stored
    }
    expect_menu();
}

TEST_F(Road, ModeTwoShowsFivePagesEachWithABeep) {
    to_menu("zero.txt");
    // 91 alphas cut into pages of 19 rows: four full pages and a last one of 15.
    const int pages[][2] = {{0, 18}, {19, 37}, {38, 56}, {57, 75}, {76, 90}};
    int beeps = run.beeps();
    answer("2");
    for (const auto& page : pages) {
        SCOPED_TRACE(page[0]);
        EXPECT_EQ(run.row_trimmed(1), " Average Gain = 1.000 (/) = -0.00 dBi, rounded to 1 (0 dBi)!");
        expect_page(page[0], page[1]);
        // Each page beeps once, the last included.
        EXPECT_EQ(run.beeps(), ++beeps);
        run.type("k");
        wait();
    }
    expect_another_range_question();
    const calc::AlphaRange range = run.calculator().data().range;
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.last, 90);
    EXPECT_EQ(range.step, 1);
}

TEST_F(Road, KeysTypedWhileAPageIsComputedEndItsWaitOnceItIsComplete) {
    to_menu("zero.txt");
    // The choice and four keys at once: pages one to four end on those keys.
    run.type("2\rabcd");
    wait();
    EXPECT_EQ(run.beeps(), 5);
    expect_page(76, 90);
}

// One own range as typed, with the first and last alpha of each page it should produce.
struct OwnRange {
    const char* first;
    const char* last;
    std::vector<std::array<int, 2>> pages;
};

TEST_F(Road, OwnRangesAreCutIntoPagesOfNineteenAndEveryPageBeeps) {
    // 10 to 28 is exactly 19 rows, so one page; 10 to 29 needs a second page of one row.
    const OwnRange ranges[] = {
        {"89", "90", {{89, 90}}},
        {"10", "28", {{10, 28}}},
        {"10", "29", {{10, 28}, {29, 29}}},
        {"0", "90", {{0, 18}, {19, 37}, {38, 56}, {57, 75}, {76, 90}}},
    };
    to_menu("zero.txt");
    for (const OwnRange& range : ranges) {
        SCOPED_TRACE(std::string(range.first) + "-" + range.last);
        expect_menu();
        answer("3");
        EXPECT_EQ(run.row(9).substr(0, FIRST_PROMPT.size()), FIRST_PROMPT);
        answer(range.first);
        // Counted after the first alpha, since the pages and their beeps start once the last alpha
        // is accepted.
        int beeps = run.beeps();
        answer(range.last);
        for (const auto& page : range.pages) {
            expect_page(page[0], page[1]);
            EXPECT_EQ(run.beeps(), ++beeps);  // the beep came before the wait
            run.type("k");
            wait();
        }
        expect_another_range_question();
        const calc::AlphaRange stored = run.calculator().data().range;
        EXPECT_EQ(stored.first, std::stoi(range.first));
        EXPECT_EQ(stored.last, std::stoi(range.last));
        EXPECT_EQ(stored.step, 1);
        // Y leads back to the menu, which the next range's expect_menu relies on.
        answer("Y");
    }
}

TEST_F(Road, OwnRangePromptsAndTheirMessages) {
    to_menu("zero.txt");
    answer("3");
    // First alpha 0, also as an empty entry: the hint, an empty row, the last prompt.
    answer("");
    EXPECT_EQ(run.row_trimmed(9), FIRST_PROMPT.substr(0, FIRST_PROMPT.size() - 1));
    EXPECT_EQ(run.row_trimmed(10), " First alpha value = 0 deg.");
    EXPECT_TRUE(row_in_colour(run, 10, 9));
    EXPECT_EQ(run.row_trimmed(11), "");
    EXPECT_EQ(run.row(12).substr(0, LAST_PROMPT.size()), LAST_PROMPT);
    // Last alpha 1 gives the page 0 to 1. The key and Y bring the menu back for the rejection
    // cases.
    answer("1");
    run.type("k");
    wait();
    answer("Y");

    // Rejected first alphas: the message under the prompt, an empty row, the prompt
    // again at once, no key wait; the screen scrolls within rows 1 to 24.
    answer("3");
    int beeps = run.beeps();
    const std::vector<std::string> rejected_first = {"90", "-1", "90", "-1", "90", "-1"};
    int prompt_row = 9;
    for (const std::string& entry : rejected_first) {
        SCOPED_TRACE("first " + entry);
        answer(entry);
        EXPECT_EQ(run.beeps(), ++beeps);
        // Each rejection takes three rows, so prompts fall on rows 9, 12, 15, 18, 21, 24. Once the
        // block would pass row 24 the screen scrolls, keeping the rejected prompt on row 21.
        const int shown = std::min(prompt_row, 21);
        EXPECT_EQ(run.row_trimmed(shown), FIRST_PROMPT + entry) << run.screen_text();
        EXPECT_EQ(run.row_trimmed(shown + 1), FIRST_RANGE_MESSAGE);
        EXPECT_TRUE(row_in_colour(run, shown + 1, 12));
        EXPECT_EQ(run.row_trimmed(shown + 2), "");
        EXPECT_EQ(run.row(shown + 3).substr(0, FIRST_PROMPT.size()), FIRST_PROMPT);
        EXPECT_EQ(run.screen_text().find("Press any key"), std::string::npos);
        prompt_row += 3;
    }
    // Six rejections take the prompt from row 9 to row 27: three rows have scrolled off.
    EXPECT_EQ(run.row_trimmed(1), MENU[3]);
    // MENU[3] was on row 4 before the three scrolled rows, and the cursor stays on the bottom
    // prompt row.
    EXPECT_EQ(run.cursor_row(), 24);

    answer("45");
    // The accepted first alpha scrolls the screen once more: echo on row 22, empty row 23, last
    // prompt on row 24.
    EXPECT_EQ(run.row_trimmed(22), FIRST_PROMPT + "45");
    EXPECT_EQ(run.row_trimmed(23), "");
    EXPECT_EQ(run.row(24).substr(0, LAST_PROMPT.size()), LAST_PROMPT);
    struct LastCase {
        const char* entry;
        const std::string* message;
    };
    // A last alpha equal to the first, lower, zero or empty (read as 0) gives the first message;
    // anything above 90 gives the second. Each message replaces row 22 while the prompt returns on
    // row 24.
    const LastCase last_cases[] = {
        {"45", &LAST_NOT_GREATER_MESSAGE}, {"30", &LAST_NOT_GREATER_MESSAGE}, {"0", &LAST_NOT_GREATER_MESSAGE},
        {"", &LAST_NOT_GREATER_MESSAGE},   {"91", &LAST_ABOVE_90_MESSAGE},    {"32767", &LAST_ABOVE_90_MESSAGE},
    };
    for (const LastCase& c : last_cases) {
        SCOPED_TRACE(std::string("last ") + c.entry);
        answer(c.entry);
        EXPECT_EQ(run.beeps(), ++beeps);
        EXPECT_EQ(run.row_trimmed(22), *c.message) << run.screen_text();
        EXPECT_TRUE(row_in_colour(run, 22, 12));
        EXPECT_EQ(run.row_trimmed(23), "");
        EXPECT_EQ(run.row(24).substr(0, LAST_PROMPT.size()), LAST_PROMPT);
        // The accepted first alpha is stored at once and stays 45 through every rejected last
        // alpha.
        EXPECT_EQ(run.calculator().data().first_alpha, 45);
    }
    answer("50");
    // 45 to 50 is one page of six rows.
    expect_page(45, 50);
    run.type("k");
    wait();
    answer("Y");

    // Each test of the last alpha alone: 10 then 5 gives only the first message,
    // 10 then 95 only the second.
    const std::pair<const char*, const std::string*> order_cases[] = {{"5", &LAST_NOT_GREATER_MESSAGE},
                                                                      {"95", &LAST_ABOVE_90_MESSAGE}};
    // Each case starts from the menu. First alpha 10 brings no hint, so row 10 is empty and the
    // last prompt is on row 11. The find checks that the other message appears nowhere on screen.
    for (const auto& [entry, message] : order_cases) {
        answer("3");
        answer("10");
        EXPECT_EQ(run.row_trimmed(10), "");
        EXPECT_EQ(run.row(11).substr(0, LAST_PROMPT.size()), LAST_PROMPT);
        answer(entry);
        EXPECT_EQ(run.row_trimmed(12), *message);
        EXPECT_EQ(run.screen_text().find(message == &LAST_ABOVE_90_MESSAGE ? LAST_NOT_GREATER_MESSAGE
                                                                           : LAST_ABOVE_90_MESSAGE),
                  std::string::npos);
        // 11 is accepted, and the key and Y return to the menu for the next case.
        answer("11");
        run.type("k");
        wait();
        answer("Y");
    }
}

TEST_F(Road, SingleAlphaShowsOneRowWithoutBeep) {
    to_menu("zero.txt");
    struct SingleCase {
        const char* entry;
        int alpha;
    };
    // The empty entry reads as 0, like the first alpha of an own range.
    const SingleCase cases[] = {{"0", 0}, {"90", 90}, {"", 0}, {"30", 30}};
    for (const SingleCase& c : cases) {
        SCOPED_TRACE(std::string("alpha \"") + c.entry + "\"");
        answer("4");
        EXPECT_EQ(run.row(9).substr(0, SINGLE_PROMPT.size()), SINGLE_PROMPT);
        const int beeps = run.beeps();
        answer(c.entry);
        expect_page(c.alpha, c.alpha);
        // The one row carries the same values as each row of mode 1 on this table.
        EXPECT_EQ(run.row_trimmed(5), result_row_text(alpha_field(c.alpha), " 170.00", "  0.00", " 170.00", "-22.304"));
        // Unlike the pages of modes 2 and 3, the single alpha's page does not beep.
        EXPECT_EQ(run.beeps(), beeps);
        const calc::AlphaRange stored = run.calculator().data().range;
        EXPECT_EQ(stored.first, c.alpha);
        EXPECT_EQ(stored.last, c.alpha);
        EXPECT_EQ(stored.step, 1);
        run.type("k");
        wait();
        answer("Y");
    }
    answer("4");
    int beeps = run.beeps();
    int prompt_row = 9;
    // Each rejection puts its message under the echoed prompt and the prompt again three rows
    // lower. With two rejections, rows 9 to 15, nothing scrolls.
    for (const char* entry : {"-1", "91"}) {
        SCOPED_TRACE(entry);
        answer(entry);
        EXPECT_EQ(run.beeps(), ++beeps);
        EXPECT_EQ(run.row_trimmed(prompt_row), SINGLE_PROMPT + entry);
        EXPECT_EQ(run.row_trimmed(prompt_row + 1), SINGLE_RANGE_MESSAGE);
        EXPECT_TRUE(row_in_colour(run, prompt_row + 1, 12));
        EXPECT_EQ(run.row_trimmed(prompt_row + 2), "");
        EXPECT_EQ(run.row(prompt_row + 3).substr(0, SINGLE_PROMPT.size()), SINGLE_PROMPT);
        prompt_row += 3;
    }
}

// Error 5 reaches the trap's generic report with the number of the failing
// statement: the logarithm of a zero average gain, and of a zero T_total.
TEST_F(Road, ZeroAverageGainEndsWithError5AtItsLogarithm) {
    to_menu("deep.txt");
    // The whole screen is searched, so the report may stand on any row.
    EXPECT_NE(run.screen_text().find("Error 5 at line 397"), std::string::npos) << run.screen_text();
}

TEST_F(Road, ZeroNoiseTemperatureOfALosslessTableEndsWithError5BeforeTheRow) {
    // Sky and earth of 0 on a lossless table; the failure comes with choice 1, after the header.
    to_menu("zero.txt", "0", "0");
    answer("1");
    // The summary and the header stand; nothing of the first row was printed.
    EXPECT_EQ(run.row_trimmed(4), HEADER) << run.screen_text();
    // The report starts in column 1 of the first row's place, in colour 12.
    EXPECT_EQ(run.row(5).substr(0, 19), "Error 5 at line 809") << run.screen_text();
    EXPECT_TRUE(row_in_colour(run, 5, 12));
}

// ---- the summary on its own --------------------------------------------------------

struct SummaryCase {
    const char* name;
    double avg_gain;
    double avg_gain_dbi;
    float max_gain;
    int16_t phi;
    // Printed as an elevation: theta 75 shows 15, 0 shows 90 and 180 shows -90.
    int16_t theta;
    std::vector<std::string> rows;
};

TEST(PageSummary, EndingsOverflowsAndElevations) {
    const std::string temperatures =
        "  T_sky =  100.00 K" + std::string(39, ' ') + " T_earth =  290.00 K";
    const std::string max_line = " Max Gain = +12.34 dBi at azimuth =  90 degree(s) and elevation =  15 degree(s)";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0.999 and 0.99901 both print 0.999, yet only the second gets the rounded-to-1 ending. Values
    // too wide for their field print with a leading %, and the 100.00 maximum pushes " degree(s)"
    // onto a fourth row.
    const SummaryCase cases[] = {
        {"worked example", 0.955, -0.2, 12.34f, 90, 75,
         {" Average Gain = 0.955 (/) = -0.20 dBi", max_line, temperatures}},
        {"above 1", 1.002, 0.0087, 12.34f, 90, 75,
         {" Average Gain = 1.002 (/) = +0.01 dBi, rounded to 1 (0 dBi)!", max_line, temperatures}},
        {"0.999 is lossy", 0.999, -0.00435, 12.34f, 90, 75,
         {" Average Gain = 0.999 (/) = -0.00 dBi", max_line, temperatures}},
        {"0.99901 is lossless", 0.99901, -0.0043, 12.34f, 90, 75,
         {" Average Gain = 0.999 (/) = -0.00 dBi, rounded to 1 (0 dBi)!", max_line, temperatures}},
        {"below 0.1 overflows", 0.05, -13.0103, 12.34f, 90, 75,
         {" Average Gain = 0.050 (/) = %-13.01 dBi", max_line, temperatures}},
        {"zenith", 0.5, -3.0103, -7.5f, 360, 0,
         {" Average Gain = 0.500 (/) = -3.01 dBi",
          " Max Gain = - 7.50 dBi at azimuth = 360 degree(s) and elevation =  90 degree(s)", temperatures}},
        {"nadir", 0.5, -3.0103, 7.5f, 0, 180,
         {" Average Gain = 0.500 (/) = -3.01 dBi",
          " Max Gain = + 7.50 dBi at azimuth =   0 degree(s) and elevation = -90 degree(s)", temperatures}},
        {"maximum of 99.995 dBi", 0.5, -3.0103, 99.995f, 90, 75,
         {" Average Gain = 0.500 (/) = -3.01 dBi",
          " Max Gain = %+100.00 dBi at azimuth =  90 degree(s) and elevation =  15", " degree(s)", temperatures}},
        {"not a number", nan, nan, 12.34f, 90, 75, {}},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder and run for each case, so the summary is printed on an empty screen.
        TempFolder folder;
        support::HeadlessRun run{folder.path()};
        calc::RunData& d = run.calculator().data();
        // Run data is filled directly, with no table read and no prompts answered.
        support::store_fixed_texts(d);
        d.average.avg_gain = c.avg_gain;
        d.average.avg_gain_dbi = c.avg_gain_dbi;
        d.max_gain = c.max_gain;
        d.max_gain_phi = c.phi;
        d.max_gain_theta = c.theta;
        d.t_sky = 100;
        d.t_earth = 290;
        TrapRecord trap;
        host::Host& h = run.host();
        // Colour 3 is set first so the final check can tell whether the summary changed the
        // colour.
        start_trapped(run, trap, [&run, &h] {
            h.color_set(3);
            run.calculator().print_page_summary();
            h.print_string("end", false);
        });
        ASSERT_TRUE(run.wait_idle());
        EXPECT_FALSE(trap.entered);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            EXPECT_EQ(run.row_trimmed(r), c.rows[i]) << run.screen_text();
            // The last summary row, the temperatures, is in colour 9; the rows above it are in
            // colour 15.
            EXPECT_TRUE(row_in_colour(run, r, i + 1 == c.rows.size() ? 9 : 15));
        }
        // The cursor ends at column 1 under the summary, in colour 7.
        const int after = static_cast<int>(c.rows.size()) + 1;
        EXPECT_EQ(run.row_trimmed(after), "end");
        // With no rows expected, "end" lands on row 1 still in colour 3, so that summary printed
        // nothing and left the colour alone.
        EXPECT_TRUE(row_in_colour(run, after, c.rows.empty() ? 3 : 7));
    }
}

}  // namespace
