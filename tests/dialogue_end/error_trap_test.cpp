// The error trap, each case brought about for real: tables that cannot be opened
// or end too early, results files that cannot be made or written, errors of the
// arithmetic, and an error inside the trap itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <thread>

#include "host/host.h"
#include "tests/dialogue_end/fixtures.h"
#include "tests/support/table_writer.h"

namespace dlgtest {
namespace {

constexpr const char* NOT_FOUND = " The FF Table file has not been found!";

// Three rows: the message in colour 12, an empty row, the hint in colour 9.
void expect_message_block(const support::HeadlessRun& run, int row, const std::string& message,
                          const std::string& hint) {
    EXPECT_EQ(run.row_trimmed(row), message) << screen(run);
    EXPECT_EQ(run.fg(row, 2), 12);
    EXPECT_EQ(run.row_trimmed(row + 1), "");
    EXPECT_EQ(run.row_trimmed(row + 2), hint);
    EXPECT_EQ(run.fg(row + 2, 2), 9);
}

// The generic report: "Error", the code, "at line", the location number.
void expect_generic_report(support::HeadlessRun& run, int code, int location) {
    const std::string text = "Error " + std::to_string(code) + " at line " + std::to_string(location) + " ";
    const int row = find_row(run, text.substr(0, text.size() - 1));
    ASSERT_NE(row, 0) << screen(run);
    // A blank before each number, as the conversions put it.
    EXPECT_EQ(run.row(row).substr(0, text.size()), text);
    EXPECT_EQ(run.fg(row, 1), 12);
    EXPECT_EQ(run.row_trimmed(row + 1), "");
    EXPECT_EQ(run.row_trimmed(row + 2), " Press any key to close the windows!");
    EXPECT_EQ(run.fg(row + 2, 2), 9);
    EXPECT_FALSE(run.ended());
    key(run);
    EXPECT_TRUE(run.ended());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.row_trimmed(25), "") << "no end prompt";
}

void start_to_table_name(support::HeadlessRun& run, const std::string& table) {
    run.start();
    run.wait_idle();
    answer(run, "50");
    answer(run, "290");
    answer(run, table);
}

// ---- the table cannot be opened: the message, then the table-name prompt again ---------

TEST(TrapTable, NamesThatOpenNothing) {
    const std::string names[] = {"nothing.txt", "nofolder/ant.txt", "nofolder\\ant.txt", "ant.txt/x"};
    TempFolder folder;
    write_table(folder, "ant.txt", support::constant_gain(1.0));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        support::HeadlessRun run(folder.path());
        start_to_table_name(run, name);
        const int row = find_row(run, NOT_FOUND);
        ASSERT_NE(row, 0) << screen(run);
        EXPECT_EQ(run.row_trimmed(row - 1), "") << "the leading empty line";
        expect_message_block(run, row, NOT_FOUND, " Press any key to continue!");
        key(run);
        EXPECT_EQ(run.row(1).substr(0, 24), " Enter FFTab's file name") << screen(run);
        answer(run, "ant.txt");
        EXPECT_EQ(run.row_trimmed(1), " Alpha is antenna tilting angle in degrees.") << screen(run);
        EXPECT_EQ(run.calculator().data().t_earth, 290.0f);
    }
}

TEST(TrapTable, TableTheUserMayNotRead) {
    TempFolder folder;
    write_table(folder, "ant.txt", support::constant_gain(1.0));
    write_table(folder, "secret.txt", support::constant_gain(1.0));
    ::chmod(folder.file("secret.txt").c_str(), 0);
    const int status = run_in_child(
        [&] {
            if (::access(folder.file("secret.txt").c_str(), R_OK) == 0) return false;
            support::HeadlessRun run(folder.path());
            start_to_table_name(run, "secret.txt");
            bool ok = find_row(run, NOT_FOUND) != 0;
            key(run);
            answer(run, "ant.txt");
            ok = ok && run.row_trimmed(1) == " Alpha is antenna tilting angle in degrees.";
            if (!ok) std::cerr << screen(run) << "\n";
            return ok;
        },
        true);
    if (status == -1) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(status, 0);
}

// ---- the table is too short -----------------------------------------------------------

std::string lines_of(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "header line " + std::to_string(i) + "\r\n";
    return text;
}

TEST(TrapTable, ShortTablesGiveTheGenericReport) {
    const struct {
        int lines;
        int location;
    } cases[] = {{0, 282}, {1, 282}, {11, 282}, {12, 284}, {13, 287}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        TempFolder folder;
        folder.write("short.txt", lines_of(c.lines));
        support::HeadlessRun run(folder.path());
        start_to_table_name(run, "short.txt");
        expect_generic_report(run, 62, c.location);
    }
}

TEST(TrapTable, TableEndingInsideTheBlocksGivesTheFormatMessage) {
    // 9 header lines; each block has 3 header lines, then 361 data lines.
    const int64_t cuts[] = {14, 372, 373, 374, 375, 1000, support::TABLE_LINES - 1};
    for (int64_t cut : cuts) {
        SCOPED_TRACE(cut);
        TempFolder folder;
        support::TableOptions options;
        options.line_count = cut;
        ASSERT_TRUE(support::write_far_field_table(folder.file("cut.txt"), support::constant_gain(1.0), options));
        support::HeadlessRun run(folder.path());
        start_to_table_name(run, "cut.txt");
        const int row = find_row(run, " The FF Table file is not in accordance with the right format");
        ASSERT_NE(row, 0) << screen(run);
        EXPECT_EQ(run.row_trimmed(row - 1), "");
        EXPECT_EQ(run.fg(row, 2), 12);
        EXPECT_EQ(run.row_trimmed(row + 1), " (number of lines and/or content of lines).");
        EXPECT_EQ(run.fg(row + 1, 2), 12);
        EXPECT_EQ(run.row_trimmed(row + 2), "");
        EXPECT_EQ(run.row_trimmed(row + 3), " Please close the program window ...");
        EXPECT_EQ(run.fg(row + 3, 2), 9);
        EXPECT_EQ(run.row_trimmed(25), "Press any key to continue");
        EXPECT_FALSE(run.ended());
        key(run);
        EXPECT_TRUE(run.ended());
        EXPECT_EQ(run.exit_code(), 0);
    }
}

// ---- arithmetic errors reach the generic report -----------------------------------------

TEST(TrapArithmetic, NoGainAtAllFailsTheAverageGain) {
    TempFolder folder;
    write_table(folder, "dead.txt", support::constant_gain(-500.0));
    support::HeadlessRun run(folder.path());
    start_to_table_name(run, "dead.txt");
    expect_generic_report(run, 5, 397);
}

TEST(TrapArithmetic, ZeroTemperaturesOfALosslessTable) {
    TempFolder folder;
    write_table(folder, "iso.txt", support::constant_gain(0.0));
    support::HeadlessRun run(folder.path());
    run.start();
    run.wait_idle();
    answer(run, "0");
    answer(run, "0");
    answer(run, "iso.txt");
    answer(run, "1");
    // The first row fails before it is printed: the report stands under the column header.
    EXPECT_EQ(run.row(4).substr(0, 13), " Alpha (deg.)") << screen(run);
    EXPECT_EQ(run.row(5).substr(0, 20), "Error 5 at line 809 ") << screen(run);
    expect_generic_report(run, 5, 809);
}

// ---- the results file ----------------------------------------------------------------------

struct ResultsCase {
    std::string typed;
    std::string message;
    std::string fifo = "";  // a named pipe of this name, which no program reads
};

TEST(TrapResultsFile, OpenFailuresBringTheDialogueBack) {
    const ResultsCase cases[] = {
        // Control bytes are refused by the host's file system.
        {"ab\x1b", std::string(" No  <  >  ?  *  \"  <ESC>  in the file name!")},
        {"a*b", std::string(" No  <  >  ?  *  \"  <ESC>  in the file name!")},
        {"what?", std::string(" No  <  >  ?  *  \"  <ESC>  in the file name!")},
        // A folder part that does not exist, below the program's folder or from the root.
        {"nosuch\\res", " Filename exceeds 222 characters!"},
        {"\\no_such_folder_of_orvane\\res", " Filename exceeds 222 characters!"},
        {std::string(255, 'n'), " Filename exceeds 222 characters!"},
        // A file in the way of the folder part.
        {"plain\\res", " Filename exceeds 222 characters!"},
        // A named pipe without a reader cannot be opened for writing (and is left as it is).
        {"pipe", std::string(" No  <  >  ?  *  \"  <ESC>  in the file name!"), "pipe.txt"},
    };
    for (const ResultsCase& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 20));
        TempFolder folder;
        folder.write("plain", "not a folder");
        if (!c.fifo.empty()) {
            ASSERT_EQ(::mkfifo(folder.file(c.fifo).c_str(), 0600), 0);
        }
        support::HeadlessRun run(folder.path());
        start_at_file_name(run);
        const int beeps = run.beeps();
        answer(run, c.typed);
        // The prompt row 10 (longer names wrap), the empty line of the open, then the message.
        const int row = find_row(run, c.message);
        ASSERT_NE(row, 0) << screen(run);
        EXPECT_EQ(run.row_trimmed(row - 1), "");
        expect_message_block(run, row, c.message, " Press any key to continue!");
        EXPECT_EQ(run.beeps(), beeps + 1);
        key(run);
        EXPECT_EQ(run.row_trimmed(1), " Please type name of file name for saving results to") << screen(run);
        answer(run, "second");
        ASSERT_TRUE(run.ended()) << screen(run);
        EXPECT_EQ(run.exit_code(), 0);
        const std::string bytes = read_file(folder.file("second.txt"));
        EXPECT_EQ(crlf_lines(bytes).at(1), "This output file name  : second.txt") << "\".txt\" only once";
        const Stamp stamp = stamp_of(bytes);
        EXPECT_EQ(bytes, expected_results_file(run.calculator().data(), stamp.date, stamp.time));
        std::vector<std::string> files{"plain", "second.txt"};
        if (!c.fifo.empty()) {
            struct stat st {};
            EXPECT_EQ(::lstat(folder.file(c.fifo).c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left as it was";
            files.push_back(c.fifo);
        }
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files_under(folder.path()), files);
    }
}

TEST(TrapResultsFile, ReadOnlyFileOfAnotherUser) {
    TempFolder folder;
    const std::string old_bytes = "kept as it was\r\n";
    folder.write("locked.txt", old_bytes);
    ::chmod(folder.file("locked.txt").c_str(), 0444);
    const int status = run_in_child(
        [&] {
            if (::access(folder.file("locked.txt").c_str(), W_OK) == 0) return false;
            support::HeadlessRun run(folder.path());
            start_at_file_name(run);
            answer(run, "locked");
            bool ok = run.row_trimmed(12) ==
                          " A file with the same name is already opened in another application!" &&
                      run.fg(12, 2) == 12 && run.row_trimmed(14) == " Press any key to continue!";
            key(run);
            ok = ok && run.row_trimmed(1) == " Please type name of file name for saving results to";
            answer(run, "free");
            ok = ok && run.ended() && run.exit_code() == 0 && file_exists(folder.file("free.txt"));
            if (!ok) std::cerr << screen(run) << "\n";
            return ok;
        },
        true);
    if (status == -1) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(folder.file("locked.txt")), old_bytes);
}

TEST(TrapResultsFile, FullDiskGivesTheGenericReport) {
    TempFolder folder;
    ASSERT_EQ(::symlink("/dev/full", folder.file("full.txt").c_str()), 0);
    support::HeadlessRun run(folder.path());
    start_at_file_name(run);
    answer(run, "full");
    // The first piece of the file is the first write that fails.
    EXPECT_EQ(run.row(12).substr(0, 21), "Error 75 at line 940 ") << screen(run);
    expect_generic_report(run, 75, 940);
}

TEST(TrapResultsFile, WriteFailureKeepsWhatWasWritten) {
    TempFolder folder;
    constexpr rlim_t LIMIT_BYTES = 700;  // inside the header block, after the date and time
    const int status = run_in_child(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{LIMIT_BYTES, LIMIT_BYTES};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
            support::HeadlessRun run(folder.path());
            start_at_file_name(run);
            answer(run, "part");
            const bool reported = run.row(12).substr(0, 15) == "Error 75 at lin";
            const int location = std::atoi(run.row(12).substr(16).c_str());
            key(run);
            const bool ok = reported && location >= 940 && location <= 1039 && run.ended();
            if (!ok) std::cerr << screen(run) << "\n";
            return ok;
        },
        false);
    ASSERT_EQ(status, 0);
    const std::string bytes = read_file(folder.file("part.txt"));
    ASSERT_EQ(bytes.size(), LIMIT_BYTES);
    calc::RunData d;
    fill_results(d, 0, 90, 5);
    d.results_file_name = "part.txt";
    const Stamp stamp = stamp_of(bytes);
    EXPECT_EQ(bytes, expected_results_file(d, stamp.date, stamp.time).substr(0, LIMIT_BYTES));
}

// A results file that is a pipe whose reader takes 100 bytes and goes away: the
// next write fails like one to a full disk, and the run ends through the report.
TEST(TrapResultsFile, PipeWhoseReaderGoesAwayGivesTheGenericReport) {
    // The program ignores SIGPIPE; this test process stands in for it.
    const auto old_handler = ::signal(SIGPIPE, SIG_IGN);
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("pipe.txt").c_str(), 0600), 0);
    const int reader = ::open(folder.file("pipe.txt").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);  // smaller than the file
    std::string taken;
    std::thread take_and_go([&] {
        while (taken.size() < 100) {
            pollfd in{reader, POLLIN, 0};
            ::poll(&in, 1, 10000);
            char buffer[100];
            const ssize_t got = ::read(reader, buffer, 100 - taken.size());
            if (got <= 0) break;
            taken.append(buffer, static_cast<size_t>(got));
        }
        ::close(reader);
    });
    support::HeadlessRun run(folder.path());
    fill_results(run.calculator().data(), 0, 90, 1);  // 91 rows: more than the pipe holds
    start_save_step(run);
    answer(run, "Y");
    answer(run, "pipe");
    take_and_go.join();
    // The report stands under the empty line of the open, as for any write error.
    ASSERT_EQ(run.row(12).substr(0, 9), "Error 75 ") << screen(run);
    const int location = std::stoi(run.row(12).substr(17));
    EXPECT_GE(location, 940) << "a write of the writer";
    EXPECT_LE(location, 1039);
    expect_generic_report(run, 75, location);
    calc::RunData d;
    fill_results(d, 0, 90, 1);
    d.results_file_name = "pipe.txt";
    EXPECT_EQ(taken, expected_results_file(d, "", "").substr(0, 100)) << "the first bytes, as written";
    ::signal(SIGPIPE, old_handler);
}

// A write refused as access denied sends the user back to the dialogue with file 2
// still open; the dialogue closes it before the next open.
TEST(TrapResultsFile, RefusedWriteStartsTheDialogueAgain) {
    TempFolder folder;
    support::HeadlessRun run(folder.path());
    fill_results(run.calculator().data(), 0, 90, 5);
    run.start([&run] {
        calc::Calculator& c = run.calculator();
        host::Host& h = run.host();
        h.arm_trap();
        bool refuse = true;
        for (;;) {
            try {
                c.output_file_dialog();
                if (refuse) {
                    refuse = false;
                    h.raise_error(host::ERR_PERMISSION_DENIED);  // as a refused write raises it
                    c.st(941);
                }
                c.write_results_file();
                c.end_immediately();
            } catch (const host::TrapEntry&) {
                c.error_trap();
            }
        }
    });
    run.wait_idle();
    answer(run, "first");
    // Under the prompt row 6 and the empty line of the open.
    EXPECT_EQ(find_row(run, " A file with the same name is already opened in another application!"), 8)
        << screen(run);
    key(run);
    answer(run, "again");
    ASSERT_TRUE(run.ended()) << screen(run);
    EXPECT_EQ(read_file(folder.file("first.txt")), "");
    const std::string bytes = read_file(folder.file("again.txt"));
    const Stamp stamp = stamp_of(bytes);
    EXPECT_EQ(bytes, expected_results_file(run.calculator().data(), stamp.date, stamp.time));
}

// ---- an error while the trap state is set ---------------------------------------------------

TEST(TrapState, ErrorInsideTheTrapShowsTheHostBox) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TempFolder folder;
        support::HeadlessRun run(folder.path());
        fill_results(run.calculator().data(), 0, 90, 5);
        run.answer_boxes_with(yes);
        run.start([&run] {
            calc::Calculator& c = run.calculator();
            host::Host& h = run.host();
            h.arm_trap();
            try {
                h.set_location_label(calc::label::RESULTS_FILE_OPEN);
                h.raise_error(host::ERR_PERMISSION_DENIED);
                c.st(calc::loc::RESULTS_FILE_OPEN);
            } catch (const host::TrapEntry&) {
                // In the trap: a second error is not handed to the trap.
                h.raise_error(host::ERR_PATH_FILE_ACCESS);
                c.st(1045);
                c.error_trap();
                c.end_immediately();
            }
        });
        run.wait_idle();
        const auto boxes = run.boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].first, "Unhandled Error #75");
        EXPECT_NE(boxes[0].second.find("Path/File access error"), std::string::npos) << boxes[0].second;
        if (yes) {
            // The trap goes on with the first error.
            EXPECT_EQ(run.row_trimmed(1), " A file with the same name is already opened in another application!")
                << screen(run);
            key(run);
        }
        EXPECT_TRUE(run.ended());
        EXPECT_EQ(run.exit_code(), 0);
    }
}

}  // namespace
}  // namespace dlgtest
