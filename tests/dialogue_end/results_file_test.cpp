// The results file byte for byte, and its name dialogue, on made-up results: the
// save step runs alone on the headless host with the values a run would leave.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/dialogue_end/fixtures.h"

namespace dlgtest {
namespace {

// Saves the made-up results under `name` and returns the file's bytes.
struct Saved {
    // bytes holds the written file; ended and exit_code record whether the run finished and how,
    // read after both answers.
    std::string bytes;
    bool ended = false;
    int exit_code = -1;
};

// Answers Y and then name, so the file is name.txt in folder. adjust changes the made-up data
// after fill_results and before the save step reads it.
Saved save(const TempFolder& folder, const std::function<void(calc::RunData&)>& adjust, const std::string& name,
           int16_t first, int16_t last, int16_t step) {
    support::HeadlessRun run(folder.path());
    calc::RunData& d = run.calculator().data();
    fill_results(d, first, last, step);
    if (adjust) adjust(d);
    start_save_step(run);
    answer(run, "Y");
    answer(run, name);
    Saved saved;
    saved.bytes = read_file(folder.file(name + ".txt"));
    saved.ended = run.ended();
    saved.exit_code = run.exit_code();
    return saved;
}

// The expected bytes with the written date and time, after checking their form.
std::string expected_for(support::HeadlessRun& run, const std::string& bytes) {
    // Date and time are taken from the written file because they change between runs. Checking
    // them here makes a bad stamp show the offending line, not just a byte mismatch.
    const Stamp stamp = stamp_of(bytes);
    EXPECT_FALSE(stamp.date.empty()) << "date line: " << crlf_lines(bytes).at(2);
    EXPECT_FALSE(stamp.time.empty()) << "time line: " << crlf_lines(bytes).at(3);
    return expected_results_file(run.calculator().data(), stamp.date, stamp.time);
}

// rows counts the alphas first, first+step, and so on up to last: (90 - 0)/5 + 1 = 19 for the
// menu's steps of 5.
struct RangeCase {
    int16_t first, last, step;
    size_t rows;
};

TEST(ResultsFile, EveryRangeByteForByte) {
    const RangeCase cases[] = {
        {0, 90, 5, 19},   // the menu's steps of 5
        {0, 90, 1, 91},   // steps of 1, one block in the file
        {10, 20, 1, 11},  // an own range
        {45, 45, 1, 1},   // a single alpha
        {3, 7, 1, 5},     // alphas below 10: a blank and one digit
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " step " << c.step);
        // A fresh folder and run for each case, so no file from an earlier case can be read.
        TempFolder folder;
        support::HeadlessRun run(folder.path());
        fill_results(run.calculator().data(), c.first, c.last, c.step);
        start_save_step(run);
        answer(run, "Y");
        answer(run, "results");
        ASSERT_TRUE(run.ended()) << screen(run);
        EXPECT_EQ(run.exit_code(), 0);

        const std::string bytes = read_file(folder.file("results.txt"));
        bool complete = false;
        const std::vector<std::string> lines = crlf_lines(bytes, &complete);
        // complete is false when bytes follow the last CR LF, which catches a missing final line
        // end.
        EXPECT_TRUE(complete) << "the last row ends with CR LF and nothing follows";
        // 21 header lines come before the rows, as in the reference layout test.
        ASSERT_EQ(lines.size(), 21 + c.rows);
        EXPECT_EQ(bytes, expected_for(run, bytes));
        EXPECT_EQ(lines[1], "This output file name  : results.txt");
        for (size_t r = 0; r < c.rows; ++r) {
            const std::string& row = lines[21 + r];
            const int alpha = c.first + static_cast<int>(r) * c.step;
            // Alpha sits right-aligned in two columns, so 3 becomes " 3", both at the row's start
            // and at its end.
            const std::string field = alpha < 10 ? " " + std::to_string(alpha) : std::to_string(alpha);
            EXPECT_EQ(row.size(), 109u);
            EXPECT_EQ(row.substr(3, 2), field);
            EXPECT_EQ(row.substr(107, 2), field);
        }
        // The layout depends on blanks alone; a tab would shift every later column.
        EXPECT_EQ(bytes.find('\t'), std::string::npos);
    }
}

TEST(ResultsFile, DialogueStartsUnderTheAnswer) {
    TempFolder folder;
    support::HeadlessRun run(folder.path());
    fill_results(run.calculator().data(), 0, 90, 5);
    start_save_step(run);
    // Before any answer, the question is on rows 1 and 2 and the prompt is on row 4.
    EXPECT_EQ(run.row_trimmed(1), " Save last alpha choice results (Y/N)?");
    EXPECT_EQ(run.row_trimmed(2), " \"N\" will close Orvane without any results saving!");
    EXPECT_EQ(run.row(4).substr(0, 13), " Enter # =>? ");
    // A lower-case y is accepted. The file-name text then starts on row 5, under the echoed
    // answer, instead of on a cleared screen.
    answer(run, "y");
    EXPECT_EQ(run.row_trimmed(1), " Save last alpha choice results (Y/N)?") << screen(run);
    EXPECT_EQ(run.row_trimmed(4), " Enter # =>? y");
    EXPECT_EQ(run.row_trimmed(5), " Please type name of file name for saving results to");
    EXPECT_EQ(run.row_trimmed(6), " Enter name without extension: \".txt\" will be added.");
    EXPECT_EQ(run.row_trimmed(7), " Be careful if this file name + extension is already in use in your directory");
    EXPECT_EQ(run.row_trimmed(8), " as it will be erased !");
    EXPECT_EQ(run.row_trimmed(9), "");
    EXPECT_EQ(run.row(10).substr(0, 29), " Enter file name for Output? ");
    EXPECT_EQ(run.fg(5, 2), 7);
    // After a good name the run ends with no further prompt, and the file exists.
    answer(run, "done");
    EXPECT_TRUE(run.ended());
    EXPECT_TRUE(file_exists(folder.file("done.txt")));
}

struct EndingCase {
    double avg_gain;
    double avg_gain_dbi;
    const char* line14;
};

// Index 13 is the average-gain line. 0.999 keeps the plain ending, while 0.9990000427, which
// rounds up as a single, and 1.0000213 add "rounded to 1 (0 dBi)!". -10.5 dBi is too wide for its
// field and gets the % prefix.
TEST(ResultsFile, AverageGainLineFollowsTheLosslessTest) {
    const EndingCase cases[] = {
        {0.999, -0.004345, "Average Gain (Avg_Gain): 0.99900 (/) = -0.004 dBi"},
        // Rounded to single this lies above the threshold; the printed numbers stay unrounded.
        {0.9990000427, -0.004345, "Average Gain (Avg_Gain): 0.99900 (/) = -0.004 dBi, rounded to 1 (0 dBi)!"},
        {1.0000213, 0.0000925, "Average Gain (Avg_Gain): 1.00002 (/) = +0.000 dBi, rounded to 1 (0 dBi)!"},
        {0.8912509, -0.5, "Average Gain (Avg_Gain): 0.89125 (/) = -0.500 dBi"},
        {0.0891251, -10.5, "Average Gain (Avg_Gain): 0.08913 (/) = %-10.500 dBi"},
    };
    for (const EndingCase& c : cases) {
        TempFolder folder;
        const Saved saved = save(
            folder,
            [&](calc::RunData& d) {
                d.average.avg_gain = c.avg_gain;
                d.average.avg_gain_dbi = c.avg_gain_dbi;
            },
            "gain", 0, 90, 5);
        ASSERT_TRUE(saved.ended);
        EXPECT_EQ(crlf_lines(saved.bytes).at(13), c.line14);
    }
}

TEST(ResultsFile, WideValuesGrowTheRow) {
    TempFolder folder;
    support::HeadlessRun run(folder.path());
    calc::RunData& d = run.calculator().data();
    fill_results(d, 20, 21, 1);
    d.average.t_loss = 1234.5;          // %1234.50: two characters more
    d.max_gain = 123.5f;                // line 11 with an overflowing gain
    start_save_step(run);
    answer(run, "Y");
    answer(run, "wide");
    const std::string bytes = read_file(folder.file("wide.txt"));
    const std::vector<std::string> lines = crlf_lines(bytes);
    // Two alphas, 20 and 21: 21 header lines plus 2 rows.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(bytes, expected_for(run, bytes));
    for (int r : {21, 22}) {
        // The T_loss field at index 18 carries %1234.50, which is two characters wider, so each
        // row grows from 109 to 111 characters and every later column moves right.
        EXPECT_EQ(lines[r].size(), 111u);
        EXPECT_EQ(lines[r].substr(18, 8), "%1234.50");
    }
    EXPECT_EQ(lines[10].substr(0, 34), "Max     Gain           : %+123.50 ");
}

TEST(ResultsFile, ExistingFileIsEmptiedAndRewritten) {
    TempFolder folder;
    // The old content is far longer than the new file, so any leftover tail after the rewrite
    // would break the byte comparison.
    folder.write("old.txt", std::string(100000, 'x') + "\r\nold results\r\n");
    support::HeadlessRun run(folder.path());
    start_at_file_name(run);
    answer(run, "old");
    ASSERT_TRUE(run.ended());
    const std::string bytes = read_file(folder.file("old.txt"));
    EXPECT_EQ(bytes, expected_for(run, bytes));
}

TEST(ResultsFile, AnswerNoEndsWithoutFile) {
    TempFolder folder;
    support::HeadlessRun run(folder.path());
    fill_results(run.calculator().data(), 0, 90, 5);
    start_save_step(run);
    // N ends the run at once with status 0. The folder stays empty and row 25 stays blank, so no
    // end prompt was shown.
    answer(run, "N");
    EXPECT_TRUE(run.ended());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_TRUE(files_under(folder.path()).empty());
    EXPECT_EQ(run.row_trimmed(25), "") << "no end prompt";
}

struct NameCase {
    std::string typed;
    std::string message;
};

TEST(ResultsFileName, RefusedNamesAskAgainOnAClearScreen) {
    const std::string special = " No special characters like  .  :  /  allowed in file name!";
    const NameCase cases[] = {
        {"", " You did not set any file name"},
        {"results.txt", special},
        {"c:results", special},
        {"out/results", special},
        {".", special},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE("name \"" + c.typed + "\"");
        TempFolder folder;
        support::HeadlessRun run(folder.path());
        start_at_file_name(run);
        // Reading the beep count before the answer isolates the single beep that the refusal adds.
        const int beeps = run.beeps();
        answer(run, c.typed);
        EXPECT_EQ(run.beeps(), beeps + 1);
        // Prompt on row 10, an empty line, the message, an empty line, the hint.
        EXPECT_EQ(run.row_trimmed(11), "") << screen(run);
        EXPECT_EQ(run.row_trimmed(12), c.message) << screen(run);
        EXPECT_EQ(run.fg(12, 2), 12);
        EXPECT_EQ(run.row_trimmed(13), "");
        EXPECT_EQ(run.row_trimmed(14), " Press any key to continue!");
        EXPECT_EQ(run.fg(14, 2), 9);
        // The key clears the screen: the file-name text moves to row 1 and the prompt to row 6,
        // and no file has been made yet.
        key(run);
        EXPECT_EQ(run.row_trimmed(1), " Please type name of file name for saving results to") << screen(run);
        EXPECT_EQ(run.row(6).substr(0, 29), " Enter file name for Output? ");
        EXPECT_TRUE(files_under(folder.path()).empty());
        // A good name after a refusal still saves, and good.txt is the only file that appears.
        answer(run, "good");
        EXPECT_TRUE(run.ended());
        EXPECT_EQ(files_under(folder.path()), std::vector<std::string>{"good.txt"});
        EXPECT_EQ(crlf_lines(read_file(folder.file("good.txt"))).at(1), "This output file name  : good.txt");
    }
}

struct AcceptedCase {
    std::string typed;       // as typed
    std::string file;        // made in the program folder
    std::string name_line;   // line 2 of the file
};

TEST(ResultsFileName, AcceptedNamesKeepTheirCharacters) {
    // Quotes around the name are removed and a comma inside them is kept, and leading and trailing
    // blanks stay. A backslash becomes the path separator on disk, while the name line and
    // results_file_name keep it as typed.
    const AcceptedCase cases[] = {
        {"\"a,b\"", "a,b.txt", "a,b.txt"},                       // quoted: the comma belongs to the name
        {"  blank ", "  blank .txt", "  blank .txt"},             // blanks stay part of the name
        {"sub\\res", "sub/res.txt", "sub\\res.txt"},              // a backslash leads into a sub-folder
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.typed);
        TempFolder folder;
        ::mkdir(folder.file("sub").c_str(), 0777);
        support::HeadlessRun run(folder.path());
        start_at_file_name(run);
        answer(run, c.typed);
        ASSERT_TRUE(run.ended()) << screen(run);
        const std::string bytes = read_file(folder.file(c.file));
        EXPECT_EQ(crlf_lines(bytes).at(1), "This output file name  : " + c.name_line);
        EXPECT_EQ(run.calculator().data().results_file_name, c.name_line);
    }
}

// The backslash separates folders, and one at the start leads from the root: the
// user's way to save outside the program's folder (a read-only one, say).
TEST(ResultsFileName, ABackslashAtTheStartSavesIntoAFolderOfTheUsersChoice) {
    TempFolder program_folder;
    TempFolder elsewhere;
    // An absolute path in the second folder. Its slashes are turned into backslashes below, so the
    // leading backslash starts from the root.
    std::string typed = elsewhere.file("r1");
    // The dialogue refuses . and :, so a temporary path holding either could not be typed at all.
    ASSERT_EQ(typed.find_first_of(".:"), std::string::npos) << "a test folder the dialogue would refuse";
    for (char& c : typed) c = c == '/' ? '\\' : c;

    support::HeadlessRun run(program_folder.path());
    start_at_file_name(run);
    answer(run, typed);
    ASSERT_TRUE(run.ended()) << screen(run);
    EXPECT_EQ(run.exit_code(), 0);
    // Nothing lands in the program folder. The whole file goes to the other folder, and its name
    // line shows the typed path plus .txt.
    EXPECT_TRUE(files_under(program_folder.path()).empty());
    EXPECT_EQ(files_under(elsewhere.path()), std::vector<std::string>{"r1.txt"});
    const std::string bytes = read_file(elsewhere.file("r1.txt"));
    EXPECT_EQ(crlf_lines(bytes).at(1), "This output file name  : " + typed + ".txt");
    const Stamp stamp = stamp_of(bytes);
    EXPECT_EQ(bytes, expected_results_file(run.calculator().data(), stamp.date, stamp.time));
}

}  // namespace
}  // namespace dlgtest
