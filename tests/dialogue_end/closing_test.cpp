// The closing questions: the Y/N answers and their error block, and whole runs
// from the table to the results file through several passes of the menu.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/dialogue_end/fixtures.h"

namespace dlgtest {
namespace {

// Every typed answer but the last is refused; the last one returns the result.
struct YesNoCase {
    std::vector<std::string> typed;  // the answers, in order
    bool result;                     // what the last one means
};

// Only a single Y, y, N or n is accepted, with or without quotes around it. Longer text, a blank
// before or after the letter, and an empty answer are refused. The last case shows that quotes are
// removed but a blank inside them is kept.
const YesNoCase YES_NO_CASES[] = {
    {{"Y"}, true},
    {{"y"}, true},
    {{"N"}, false},
    {{"n"}, false},
    {{"\"N\""}, false},  // the line input takes the quotes away
    {{"\"y\""}, true},
    {{"yes", "Y"}, true},
    {{"no", "n"}, false},
    {{"YN", "y"}, true},
    {{" Y", "N"}, false},
    {{"Y ", "y"}, true},
    {{"", "n"}, false},
    {{"x", "", "\" N\"", "N"}, false},
};

// The Y/N error block under the answer on row 3, then the question again on a clear screen.
void expect_refusal(support::HeadlessRun& run, int answer_row, const std::string& typed) {
    // The answer row shows the 13-character prompt, the answer exactly as typed, and blanks after
    // it. Below it are the message in colour 12 (column 13 is the quote before Y), an empty row,
    // and the key hint in colour 9.
    EXPECT_EQ(run.row(answer_row).substr(0, 13 + typed.size()), " Enter # =>? " + typed) << screen(run);
    EXPECT_EQ(run.row(answer_row).find_first_not_of(' ', 13 + typed.size()), std::string::npos);
    EXPECT_EQ(run.row_trimmed(answer_row + 1), " Enter only \"Y\" or \"N\"!") << screen(run);
    EXPECT_EQ(run.fg(answer_row + 1, 2), 12);
    EXPECT_EQ(run.fg(answer_row + 1, 13), 12);  // the quote before Y
    EXPECT_EQ(run.row_trimmed(answer_row + 2), "");
    EXPECT_EQ(run.row_trimmed(answer_row + 3), " Press any key to continue!");
    EXPECT_EQ(run.fg(answer_row + 3, 2), 9);
}

TEST(AnotherRange, AnswersAndRefusals) {
    for (const YesNoCase& c : YES_NO_CASES) {
        SCOPED_TRACE("first answer \"" + c.typed.front() + "\"");
        TempFolder folder;
        support::HeadlessRun run(folder.path());
        store_fixed_texts(run.calculator().data());
        // -1 means the question has not returned. The value is written on the run's thread and
        // read here, hence the atomic.
        std::atomic<int> result{-1};
        run.start([&] {
            result = run.calculator().ask_another_range() ? 1 : 0;
            // The run ends right after the answer, so ended() shows that the question returned.
            run.calculator().end_immediately();
        });
        ASSERT_TRUE(run.wait_idle());
        EXPECT_EQ(run.row_trimmed(1), " Enter another range of alpha for computation (Y/N)?");
        // Counting from the leading blank, "(Y/N)" takes columns 47 to 51 and is drawn in colour
        // 15; the "?" at column 52 goes back to colour 7.
        EXPECT_EQ(run.fg(1, 2), 7);
        EXPECT_EQ(run.fg(1, 47), 15);
        EXPECT_EQ(run.fg(1, 51), 15);
        EXPECT_EQ(run.fg(1, 52), 7);
        EXPECT_EQ(run.row_trimmed(2), "");
        EXPECT_EQ(run.row(3).substr(0, 13), " Enter # =>? ");
        // Each refused answer beeps once and leaves the result at -1. A key then clears the screen
        // and asks again, with row 4 empty.
        for (size_t i = 0; i + 1 < c.typed.size(); ++i) {
            const int beeps = run.beeps();
            answer(run, c.typed[i]);
            EXPECT_EQ(run.beeps(), beeps + 1);
            expect_refusal(run, 3, c.typed[i]);
            EXPECT_EQ(result.load(), -1);
            key(run);
            EXPECT_EQ(run.row_trimmed(1), " Enter another range of alpha for computation (Y/N)?") << screen(run);
            EXPECT_EQ(run.row(3).substr(0, 13), " Enter # =>? ");
            EXPECT_EQ(run.row_trimmed(4), "");
        }
        answer(run, c.typed.back());
        EXPECT_EQ(result.load(), c.result ? 1 : 0);
        EXPECT_TRUE(run.ended());
        EXPECT_EQ(run.exit_code(), 0);
    }
}

TEST(SaveResults, AnswersAndRefusals) {
    for (const YesNoCase& c : YES_NO_CASES) {
        SCOPED_TRACE("first answer \"" + c.typed.front() + "\"");
        TempFolder folder;
        support::HeadlessRun run(folder.path());
        // Results for alpha 0 to 90 in steps of 5.
        fill_results(run.calculator().data(), 0, 90, 5);
        start_save_step(run);
        EXPECT_EQ(run.row_trimmed(1), " Save last alpha choice results (Y/N)?");
        // "(Y/N)" starts at column 33 in colour 15; the "?" at column 38 is in colour 7.
        EXPECT_EQ(run.fg(1, 33), 15);
        EXPECT_EQ(run.fg(1, 38), 7);
        EXPECT_EQ(run.row_trimmed(2), " \"N\" will close Orvane without any results saving!");
        EXPECT_EQ(run.fg(2, 3), 7);
        EXPECT_EQ(run.row_trimmed(3), "");
        for (size_t i = 0; i + 1 < c.typed.size(); ++i) {
            answer(run, c.typed[i]);
            // Here the answer row is row 4, because this question takes rows 1 to 3.
            expect_refusal(run, 4, c.typed[i]);
            key(run);
            EXPECT_EQ(run.row_trimmed(1), " Save last alpha choice results (Y/N)?") << screen(run);
            EXPECT_EQ(run.row(4).substr(0, 13), " Enter # =>? ");
        }
        answer(run, c.typed.back());
        // After Y the file name prompt appears on row 5. The name "saved" produces saved.txt.
        if (c.result) {
            EXPECT_FALSE(run.ended());
            EXPECT_EQ(run.row_trimmed(5), " Please type name of file name for saving results to") << screen(run);
            answer(run, "saved");
            EXPECT_TRUE(file_exists(folder.file("saved.txt")));
        } else {
            // N ends the run without writing any file.
            EXPECT_TRUE(files_under(folder.path()).empty());
        }
        EXPECT_TRUE(run.ended());
        EXPECT_EQ(run.exit_code(), 0);
    }
}

TEST(ClosingQuestions, WindowCloseWhileAnsweringWritesNothing) {
    // Keys typed before the close: the answer half typed, or the name half typed.
    const std::vector<std::string> typed_before[] = {{"Y"}, {"Y\r", "resu"}, {"Y\r", "\r", " ", "x"}};
    for (const auto& keys : typed_before) {
        TempFolder folder;
        support::HeadlessRun run(folder.path());
        fill_results(run.calculator().data(), 0, 90, 5);
        start_save_step(run);
        for (const std::string& k : keys) {
            run.type(k);
            // The run takes in each key before the next one is sent.
            run.wait_idle();
        }
        run.close_window();
        EXPECT_TRUE(run.ended());
        EXPECT_EQ(run.exit_code(), 0);
        // Closing the window at any of these points ends the run with code 0 and writes no file.
        EXPECT_TRUE(files_under(folder.path()).empty());
    }
}

// ---- whole runs ------------------------------------------------------------------------

void page_keys(support::HeadlessRun& run, int pages) {
    // Each results page ends with the key hint on row 25, which is checked before the key is sent.
    for (int p = 0; p < pages; ++p) {
        EXPECT_EQ(run.row_trimmed(25), " Press any key to continue!") << screen(run);
        key(run);
    }
}

TEST(WholeRun, StepsOfFiveSavedByteForByte) {
    TempFolder folder;
    write_table(folder, "beam.txt", beam_gain);
    support::HeadlessRun run(folder.path());
    start_to_menu(run, "25", "290", "beam.txt");
    ASSERT_EQ(run.row_trimmed(1), " Alpha is antenna tilting angle in degrees.") << screen(run);
    // Menu choice 1, steps of five, fits on one page.
    answer(run, "1");
    page_keys(run, 1);
    EXPECT_EQ(run.row_trimmed(1), " Enter another range of alpha for computation (Y/N)?") << screen(run);
    answer(run, "N");
    answer(run, "Y");
    answer(run, "beam results");
    ASSERT_TRUE(run.ended()) << screen(run);
    EXPECT_EQ(run.exit_code(), 0);

    // A name with a blank is kept as typed, and ".txt" is added.
    const std::string bytes = read_file(folder.file("beam results.txt"));
    const Stamp stamp = stamp_of(bytes);
    ASSERT_FALSE(stamp.date.empty());
    ASSERT_FALSE(stamp.time.empty());
    const calc::RunData& d = run.calculator().data();
    // The whole file must match the expected text built from RunData, using the date and time read
    // from the file itself.
    EXPECT_EQ(bytes, expected_results_file(d, stamp.date, stamp.time));

    const std::vector<std::string> lines = crlf_lines(bytes);
    // 21 lines before the table, plus 19 rows for alpha 0, 5, …, 90.
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[8], "FF Table file name     : beam.txt");
    EXPECT_EQ(lines[5], "Sky   Temperature      :   25.00 K");
    EXPECT_EQ(lines[6], "Earth Temperature      :  290.00 K");
    // The beam points at azimuth 0 (and 360, the same direction), elevation 20: theta 70; +3 dBi.
    ASSERT_EQ(lines[10].size(), 86u);
    // The three characters of phi, columns 45 to 47, are not compared, because the peak direction
    // is both azimuth 0 and azimuth 360.
    EXPECT_EQ(lines[10].substr(0, 45), "Max     Gain           : + 3.00 dBi at phi = ");
    EXPECT_EQ(lines[10].substr(48), " degree(s)   and theta =  70 degree(s)");
    // The zones of every alpha add up to the whole sphere, so LAG/Avg_Gain reads 100 %.
    for (size_t r = 21; r < lines.size(); ++r) {
        // Column 93 holds the percentage, and columns 18 to 23 hold T_loss.
        EXPECT_EQ(lines[r].substr(93, 9), "100.000 %") << lines[r];
        EXPECT_EQ(lines[r].substr(18, 6), lines[21].substr(18, 6)) << "T_loss is the same in every row";
    }
}

TEST(WholeRun, SecondPassReplacesTheSavedRange) {
    TempFolder folder;
    write_table(folder, "beam.txt", beam_gain);
    support::HeadlessRun run(folder.path());
    start_to_menu(run, "10", "300", "beam.txt");
    answer(run, "2");
    // Choice 2 fills five pages; then Y asks for another range, and choice 4 with 30 computes a
    // single alpha.
    page_keys(run, 5);
    answer(run, "Y");
    EXPECT_EQ(run.row_trimmed(1), " Alpha is antenna tilting angle in degrees.") << screen(run);
    answer(run, "4");
    answer(run, "30");
    page_keys(run, 1);
    answer(run, "N");
    answer(run, "Y");
    answer(run, "thirty");
    ASSERT_TRUE(run.ended()) << screen(run);

    const std::string bytes = read_file(folder.file("thirty.txt"));
    const std::vector<std::string> lines = crlf_lines(bytes);
    // Only the last range is saved: 21 lines plus one row, with alpha 30 in columns 0 to 4 and
    // again at column 107.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[21].substr(0, 5), "   30");
    EXPECT_EQ(lines[21].substr(107, 2), "30");
    const Stamp stamp = stamp_of(bytes);
    EXPECT_EQ(bytes, expected_results_file(run.calculator().data(), stamp.date, stamp.time));
}

TEST(WholeRun, OwnRangeAndAllSteps) {
    struct Mode {
        std::vector<std::string> keys;  // after the menu
        int pages;
        size_t rows;
        int first;
    };
    // Choice 2 gives alpha 0 to 90 in 91 rows over five pages. Choice 3 with 10 and 20 gives 11
    // rows on one page, and choice 3 with 0 and 90 matches choice 2.
    const Mode modes[] = {
        {{"2"}, 5, 91, 0},
        {{"3", "10", "20"}, 1, 11, 10},
        {{"3", "0", "90"}, 5, 91, 0},
    };
    TempFolder folder;
    write_table(folder, "beam.txt", beam_gain);
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.keys.front() + " " + std::to_string(m.rows));
        support::HeadlessRun run(folder.path());
        start_to_menu(run, "0", "290", "beam.txt");
        for (const std::string& k : m.keys) answer(run, k);
        page_keys(run, m.pages);
        answer(run, "n");
        answer(run, "y");
        answer(run, "range");
        ASSERT_TRUE(run.ended()) << screen(run);
        const std::string bytes = read_file(folder.file("range.txt"));
        const std::vector<std::string> lines = crlf_lines(bytes);
        ASSERT_EQ(lines.size(), 21 + m.rows);
        for (size_t r = 0; r < m.rows; ++r) {
            const int alpha = m.first + static_cast<int>(r);
            // Alpha is right-aligned in columns 3 and 4, so single digits get a leading blank.
            const std::string field = alpha < 10 ? " " + std::to_string(alpha) : std::to_string(alpha);
            EXPECT_EQ(lines[21 + r].substr(3, 2), field);
        }
        const Stamp stamp = stamp_of(bytes);
        EXPECT_EQ(bytes, expected_results_file(run.calculator().data(), stamp.date, stamp.time));
    }
}

TEST(WholeRun, LosslessTableEndsLine14AndWritesZeroLoss) {
    TempFolder folder;
    // A 0 dBi table everywhere has no loss.
    write_table(folder, "iso.txt", [](int, int) { return 0.0; });
    support::HeadlessRun run(folder.path());
    start_to_menu(run, "20", "290", "iso.txt");
    answer(run, "4");
    answer(run, "5");
    page_keys(run, 1);
    answer(run, "N");
    answer(run, "Y");
    answer(run, "isoresult");
    ASSERT_TRUE(run.ended()) << screen(run);
    const std::vector<std::string> lines = crlf_lines(read_file(folder.file("isoresult.txt")));
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[13].substr(lines[13].size() - 27), " dBi, rounded to 1 (0 dBi)!");
    EXPECT_EQ(lines[21].substr(18, 6), "  0.00");
    EXPECT_EQ(lines[21].substr(0, 5), "    5");
}

TEST(WholeRun, VeryLossyTableOverflowsItsFields) {
    TempFolder folder;
    // About 0.089 linear: T_loss near 2960 K and -10.5 dBi overflow their masks.
    write_table(folder, "lossy.txt", [](int, int) { return -10.5; });
    support::HeadlessRun run(folder.path());
    start_to_menu(run, "10", "290", "lossy.txt");
    answer(run, "3");
    // Choice 3 with the range 29 to 31 gives three rows, so the file has 24 lines.
    answer(run, "29");
    answer(run, "31");
    page_keys(run, 1);
    answer(run, "N");
    answer(run, "Y");
    answer(run, "lossy results");
    ASSERT_TRUE(run.ended()) << screen(run);
    const std::string bytes = read_file(folder.file("lossy results.txt"));
    const std::vector<std::string> lines = crlf_lines(bytes);
    ASSERT_EQ(lines.size(), 24u);
    // 10^-1.05 = 0.0891251, times the trapezoid's (pi/180) cot(pi/360) / 2 = 0.9999746 over theta.
    EXPECT_EQ(lines[13].substr(0, 41), "Average Gain (Avg_Gain): 0.08912 (/) = %-");
    // The "%-" in front of the trailing " dBi" marks the dBi field that overflowed.
    EXPECT_EQ(lines[13].substr(lines[13].size() - 4), " dBi");
    for (size_t r = 21; r < 24; ++r) {
        // Each row is 111 characters, with the overflowing T_loss starting with "%2" at column 18.
        EXPECT_EQ(lines[r].size(), 111u) << lines[r];
        EXPECT_EQ(lines[r].substr(18, 2), "%2") << lines[r];
    }
    const Stamp stamp = stamp_of(bytes);
    EXPECT_EQ(bytes, expected_results_file(run.calculator().data(), stamp.date, stamp.time));
}

}  // namespace
}  // namespace dlgtest
