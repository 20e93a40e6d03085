// The first screen and the temperature and table-name prompts, as a user sees them.
#include <string>
#include <vector>

#include "tests/dialogue/dialogue_fixture.h"

namespace {

using dialogue_test::PRESS_ANY_KEY;
using dialogue_test::row_in_colour;
using dialogue_test::TempFolder;

// The trailing blanks are part of each prompt; the cursor waits one column after them.
const std::string SKY_PROMPT = " Enter   Sky Temperature (K)? ";
const std::string EARTH_PROMPT = " Enter Earth Temperature (K)? ";
const std::string TABLE_PROMPT = " Enter FFTab's file name  _ _ _ .txt? ";
// Hints shown under a prompt whose entry reads as 0.
const std::string SKY_ZERO_HINT = "         Sky Temperature (K)= 0";
const std::string EARTH_ZERO_HINT = "       Earth Temperature (K)= 0";

class Prompts : public ::testing::Test {
protected:
    // Each test begins with the run idle at the sky prompt.
    void SetUp() override {
        run.start();
        wait();
    }
    void wait() { ASSERT_TRUE(run.wait_idle()) << run.screen_text(); }
    void answer(const std::string& text) { ASSERT_TRUE(support::type_and_wait(run, text)) << run.screen_text(); }

    TempFolder folder;
    // Declared after folder, so it is built after the folder exists and destroyed before it is
    // removed.
    support::HeadlessRun run{folder.path()};
};

TEST_F(Prompts, FirstScreenShowsBannerAfterTwoSecondsUnderTheTitle) {
    EXPECT_EQ(run.title(), "Orvane_lite v1.56: G/T computed with noise sphere rotation");
    // The banner appears only after 2000 milliseconds of the run's virtual clock.
    EXPECT_GE(run.virtual_ms(), 2000);
    EXPECT_EQ(run.row_trimmed(1), " Orvane_lite_V1-56");
    EXPECT_TRUE(row_in_colour(run, 1, 14));
    EXPECT_EQ(run.row_trimmed(2), " Computation of G/T from Far Field Table by Brask with Morvel, vers. 1.56");
    EXPECT_TRUE(row_in_colour(run, 2, 7));
    EXPECT_EQ(run.row_trimmed(3), "");
    EXPECT_EQ(run.row(4).substr(0, SKY_PROMPT.size()), SKY_PROMPT);
    EXPECT_EQ(run.cursor_row(), 4);
    // Columns are 1-based, so the cursor stands one past the prompt's length.
    EXPECT_EQ(run.cursor_col(), static_cast<int>(SKY_PROMPT.size()) + 1);
    for (int r = 5; r <= 25; ++r) EXPECT_EQ(run.row_trimmed(r), "") << "row " << r;
    EXPECT_EQ(run.beeps(), 0);
}

// Every entry that reads as 0 is accepted with the hint; a first pass without
// rejections keeps the banner and puts an empty row before the table-name prompt.
TEST_F(Prompts, ZeroEntriesAreAcceptedWithTheirHints) {
    // Empty, a lone sign, a lone point and -0 all read as 0.
    const std::vector<std::string> zero_entries = {"", "0", "-", ".", "-0"};
    for (const std::string& entry : zero_entries) {
        SCOPED_TRACE("entry \"" + entry + "\"");
        // A fresh run for each entry, since the fixture's run can go through the first screen only
        // once.
        TempFolder own_folder;
        support::HeadlessRun own{own_folder.path()};
        own.start();
        ASSERT_TRUE(own.wait_idle());
        own.type_line(entry);
        ASSERT_TRUE(own.wait_idle());
        // The same entry answers the earth prompt too.
        own.type_line(entry);
        ASSERT_TRUE(own.wait_idle());
        EXPECT_EQ(own.row(4).substr(0, SKY_PROMPT.size() + entry.size()), SKY_PROMPT + entry);
        EXPECT_EQ(own.row_trimmed(5), SKY_ZERO_HINT);
        EXPECT_TRUE(row_in_colour(own, 5, 9));
        EXPECT_EQ(own.row(6).substr(0, EARTH_PROMPT.size() + entry.size()), EARTH_PROMPT + entry);
        EXPECT_EQ(own.row_trimmed(7), EARTH_ZERO_HINT);
        EXPECT_TRUE(row_in_colour(own, 7, 9));
        EXPECT_EQ(own.row_trimmed(8), "");
        EXPECT_EQ(own.row(9).substr(0, TABLE_PROMPT.size()), TABLE_PROMPT);
        EXPECT_TRUE(row_in_colour(own, 9, 7));
        EXPECT_EQ(own.beeps(), 0);
        EXPECT_EQ(own.calculator().data().t_sky, 0.0f);
        EXPECT_EQ(own.calculator().data().t_earth, 0.0f);
    }
}

struct RejectedSky {
    const char* entry;
    const char* message;
};

TEST_F(Prompts, RejectedSkyValuesGiveTheMessageBlockThenTheSkyPromptOnAClearedScreen) {
    const RejectedSky cases[] = {
        {"10000", " Sky temperature too high ... must be < 10,000 K"},
        {"1E4", " Sky temperature too high ... must be < 10,000 K"},
        {"-0.001", " Sky temperature must be >= 0 K"},
    };
    // Starts at 0: nothing beeps before the first answer.
    int beeps = 0;
    int prompt_row = 4;
    for (const RejectedSky& c : cases) {
        SCOPED_TRACE(c.entry);
        answer(c.entry);
        EXPECT_EQ(run.beeps(), ++beeps);
        EXPECT_EQ(run.row_trimmed(prompt_row), SKY_PROMPT + c.entry);
        EXPECT_EQ(run.row_trimmed(prompt_row + 1), "");
        EXPECT_EQ(run.row_trimmed(prompt_row + 2), c.message);
        EXPECT_TRUE(row_in_colour(run, prompt_row + 2, 12));
        EXPECT_EQ(run.row_trimmed(prompt_row + 3), "");
        EXPECT_EQ(run.row_trimmed(prompt_row + 4), PRESS_ANY_KEY);
        EXPECT_TRUE(row_in_colour(run, prompt_row + 4, 9));
        run.type("k");
        wait();
        // The banner does not come back.
        EXPECT_EQ(run.row(1).substr(0, SKY_PROMPT.size()), SKY_PROMPT) << run.screen_text();
        for (int r = 2; r <= 25; ++r) EXPECT_EQ(run.row_trimmed(r), "") << "row " << r;
        // After the first rejection the screen is cleared, so later echoes stand on row 1.
        prompt_row = 1;
    }
    // The largest accepted value: the earth prompt follows on the next row at once.
    answer("9999.999");
    EXPECT_EQ(run.row_trimmed(1), SKY_PROMPT + "9999.999");
    EXPECT_EQ(run.row(2).substr(0, EARTH_PROMPT.size()), EARTH_PROMPT);
    EXPECT_EQ(run.beeps(), beeps);
}

struct SkyReminder {
    const char* sky_entry;
    const char* shown;  // the sky value behind the colon, blanks included
};

TEST_F(Prompts, RejectedEarthValueShowsTheSkyReminderThenTheEarthPrompt) {
    // Each shown value has one blank before it and one after it.
    const SkyReminder cases[] = {{"0", " 0 "}, {"25.5", " 25.5 "}, {".05", " .05 "}};
    for (const SkyReminder& c : cases) {
        SCOPED_TRACE(c.sky_entry);
        TempFolder own_folder;
        support::HeadlessRun own{own_folder.path()};
        own.start();
        ASSERT_TRUE(own.wait_idle());
        own.type_line(c.sky_entry);
        ASSERT_TRUE(own.wait_idle());
        // A sky entry of 0 adds its hint row, which pushes the earth prompt from row 5 to row 6.
        const int earth_row = std::string(c.sky_entry) == "0" ? 6 : 5;
        own.type_line("-1");
        ASSERT_TRUE(own.wait_idle());
        // The message stands two rows under the echoed earth entry, the key prompt four rows under
        // it.
        EXPECT_EQ(own.row_trimmed(earth_row + 2), " Earth temperature must be >= 0 K") << own.screen_text();
        EXPECT_TRUE(row_in_colour(own, earth_row + 2, 12));
        EXPECT_EQ(own.row_trimmed(earth_row + 4), PRESS_ANY_KEY);
        own.type("k");
        ASSERT_TRUE(own.wait_idle());
        const std::string reminder = std::string("         Sky Temperature (K):") + c.shown;
        EXPECT_EQ(own.row(1).substr(0, reminder.size()), reminder) << own.screen_text();
        EXPECT_TRUE(row_in_colour(own, 1, 7));
        EXPECT_EQ(own.row(2).substr(0, EARTH_PROMPT.size()), EARTH_PROMPT);
        // A value too high: the same block, the same reminder.
        own.type_line("1E4");
        ASSERT_TRUE(own.wait_idle());
        // With the reminder on row 1 and the echoed entry on row 2, the message falls on row 4.
        EXPECT_EQ(own.row_trimmed(4), " Earth temperature too high ... must be < 10,000 K") << own.screen_text();
        own.type("k");
        ASSERT_TRUE(own.wait_idle());
        EXPECT_EQ(own.row(1).substr(0, reminder.size()), reminder);
        own.type_line("290");
        ASSERT_TRUE(own.wait_idle());
        EXPECT_EQ(own.row_trimmed(2), EARTH_PROMPT + "290");
        EXPECT_EQ(own.row_trimmed(3), "");
        EXPECT_EQ(own.row(4).substr(0, TABLE_PROMPT.size()), TABLE_PROMPT);
        // One beep for -1 and one for 1E4.
        EXPECT_EQ(own.beeps(), 2);
        EXPECT_EQ(own.calculator().data().t_earth, 290.0f);
    }
}

TEST_F(Prompts, EmptyTableNameIsRefusedAndAskedAgainOnACleanScreen) {
    answer("50");
    answer("290");
    EXPECT_EQ(run.row_trimmed(4), SKY_PROMPT + "50");
    EXPECT_EQ(run.row_trimmed(5), EARTH_PROMPT + "290");
    EXPECT_EQ(run.row_trimmed(6), "");
    answer("");
    // The echoed prompt is followed by an empty row and the message in colour 12.
    EXPECT_EQ(run.row_trimmed(7), " Enter FFTab's file name  _ _ _ .txt?");
    EXPECT_EQ(run.row_trimmed(8), "");
    EXPECT_EQ(run.row_trimmed(9), " You did not set any FFtab file name");
    EXPECT_TRUE(row_in_colour(run, 9, 12));
    EXPECT_EQ(run.row_trimmed(10), "");
    EXPECT_EQ(run.row_trimmed(11), PRESS_ANY_KEY);
    EXPECT_TRUE(row_in_colour(run, 11, 9));
    EXPECT_EQ(run.beeps(), 1);
    run.type("k");
    wait();
    EXPECT_EQ(run.row(1).substr(0, TABLE_PROMPT.size()), TABLE_PROMPT) << run.screen_text();
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(run.row_trimmed(r), "") << "row " << r;
}

TEST_F(Prompts, ClosingTheWindowAtAPromptEndsTheRunWithoutAnotherWord) {
    answer("50");
    // 29 is typed without Enter, so it stays in the input when the window closes, and the run ends
    // with exit code 0 printing nothing more.
    run.type("29");
    wait();
    run.close_window();
    EXPECT_TRUE(run.ended());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.row_trimmed(5), EARTH_PROMPT + "29");
    for (int r = 6; r <= 25; ++r) EXPECT_EQ(run.row_trimmed(r), "") << "row " << r;
}

}  // namespace
