// How a run ends, on the calculator's own thread over the headless harness: a
// close request inside each kind of wait, the end prompt, the exit request, and
// the files closed every time with exit code 0.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host.h"
#include "tests/support/headless.h"
#include "tests/support/temp_folder.h"

namespace {

using support::HeadlessRun;

// Each test gets its own temporary folder and a HeadlessRun working in it. Members are built in
// declaration order, so temp exists before folder is read from it, and run is made in the
// constructor body once both are ready.
class RunEnd : public testing::Test {
protected:
    RunEnd() {
        // This is done in the body rather than the member list so that folder is already set;
        // host_ keeps a pointer to the run's host for the lambdas the tests hand to start.
        run = std::make_unique<HeadlessRun>(folder.string());
        host_ = &run->host();
    }
    // The run goes before its folder does.
    ~RunEnd() override { run.reset(); }

    // Through a plain pointer: the calculator thread may still run while `run` is reset.
    host::Host& h() { return *host_; }

    // The calculator's statement end.
    void st(int32_t location) {
        // Only a nonzero events_pending leads into check_events, so a statement with nothing
        // pending costs one atomic load. The number passed is the statement's location, which an
        // unhandled error box reports, as "Line: 1050" in the error box test shows.
        if (h().events_pending.load() != 0) h().check_events(location);
    }
    // The calculator's key wait: no sleep of its own.
    void wait_for_key() {
        std::string key;
        // An empty string means no key yet; each empty read passes a statement end, so a close
        // request or a pause is seen while the loop spins.
        while (key.empty()) {
            key = h().inkey_read();
            st(142);
        }
    }
    // A results file open for writing, with a first line in it.
    void open_results() {
        h().file_open("results.txt", host::FileMode::Output, 2);
        st(912);
        // The true flag ends the line, written as "\r\n", which is the default content expected
        // below.
        h().file_print(2, "first", true);
        st(913);
    }
    // After the run: number 2 must be free again, and the file holds what was written.
    void expect_ended_with_files_closed(const std::string& content = "first\r\n") {
        EXPECT_TRUE(run->ended());
        EXPECT_EQ(run->exit_code(), 0);
        EXPECT_TRUE(run->wait_idle(5000));
        EXPECT_EQ(support::read_file(temp.file("results.txt")), content);
        // Polls up to 1000 times at 1 ms, about a second, for the calculator thread to return;
        // counting descriptors earlier could still find the one it holds.
        for (int i = 0; i < 1000 && !run->thread_finished(); ++i) usleep(1000);
        ASSERT_TRUE(run->thread_finished());
        EXPECT_EQ(open_descriptors_of(folder / "results.txt"), 0) << "results file still open";
    }
    // How many of this process's file descriptors point at the file.
    static int open_descriptors_of(const std::filesystem::path& file) {
        int count = 0;
        // Targets under /proc/self/fd are absolute and resolved, so the path is resolved the same
        // way before comparing.
        const auto target = std::filesystem::weakly_canonical(file);
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const auto link = std::filesystem::read_symlink(fd.path(), ec);
            // Entries whose link cannot be read are skipped, and the descriptor the iterator
            // itself holds on /proc/self/fd never matches the file.
            if (!ec && link == target) ++count;
        }
        return count;
    }

    support::TempFolder temp{"run_end"};
    const std::filesystem::path folder = temp.path();
    std::unique_ptr<HeadlessRun> run;
    host::Host* host_ = nullptr;
};

TEST_F(RunEnd, CloseDuringADelay) {
    run->start([this] {
        open_results();
        h().delay_seconds(100000);
        st(120);
        h().print_string("after the delay", true);
    });
    while (run->virtual_ms() < 500) usleep(100);
    run->close_window();
    expect_ended_with_files_closed();
    // 100000 seconds is 100,000,000 ms, and the LL keeps the product in 64 bits. Staying below it
    // shows the close cut the delay short, and the empty row 1 shows the print after it never ran.
    EXPECT_LT(run->virtual_ms(), 100000 * 1000LL);
    EXPECT_EQ(run->row_trimmed(1), "");
}

TEST_F(RunEnd, CloseDuringALineInput) {
    run->start([this] {
        open_results();
        h().print_string(" Sky temperature", false);
        h().print_string("? ", false);
        float t = 0;
        // A false result, as when the window is closed during the input, halts the thread, so
        // "never" is not written and the file keeps only "first\r\n".
        if (!h().input_values(&t, true)) h().halt_program_thread();
        st(200);
        h().file_print(2, "never", true);
    });
    ASSERT_TRUE(run->wait_idle());
    // "12" is typed with no Enter, so the input is still waiting when the close comes.
    run->type("12");
    ASSERT_TRUE(run->wait_idle());
    EXPECT_EQ(run->row_trimmed(1), " Sky temperature? 12");
    run->close_window();
    expect_ended_with_files_closed();
    EXPECT_EQ(run->cursor_row(), 1);  // no line end
}

TEST_F(RunEnd, CloseDuringAKeyWait) {
    run->start([this] {
        open_results();
        wait_for_key();
        h().file_print(2, "never", true);
    });
    ASSERT_TRUE(run->wait_idle());
    EXPECT_FALSE(run->ended());
    // One descriptor while the wait goes on makes the zero counted after the close a sign that
    // ending the run closed the file.
    EXPECT_EQ(open_descriptors_of(folder / "results.txt"), 1);
    run->close_window();
    expect_ended_with_files_closed();
}

// A results file that is a pipe whose reader never reads: the write waits, and a
// close must end the run all the same, with the file number freed.
TEST_F(RunEnd, CloseWhileAWriteWaitsForAPipeNobodyEmpties) {
    const std::string pipe = temp.file("pipe.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // O_NONBLOCK lets the read end open before any writer exists; the test never reads from it.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Shrinking the pipe to 4096 bytes makes the 64 KiB print fill it at once and then wait.
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    std::atomic<bool> write_returned{false};
    run->start([this, &write_returned] {
        h().file_open("pipe.txt", host::FileMode::Output, 2);
        st(912);
        h().file_print(2, std::string(64 * 1024, 'x'), true);
        write_returned = true;
        st(940);
        h().file_print(2, "never", true);
    });
    // The pipe full: the writer waits.
    int queued = 0;
    // Polls FIONREAD up to 5000 times at 1 ms until all 4096 bytes are queued, that is, until the
    // writer has filled the pipe.
    for (int i = 0; i < 5000 && queued < 4096; ++i) {
        usleep(1000);
        ::ioctl(reader, FIONREAD, &queued);
    }
    ASSERT_EQ(queued, 4096);
    // A further 50 ms with write_returned still false shows the write is waiting rather than slow
    // to return.
    usleep(50 * 1000);
    EXPECT_FALSE(write_returned.load());
    const auto asked = std::chrono::steady_clock::now();
    run->close_window();
    // The close itself must return within a second while the writer is still held by the full
    // pipe.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_TRUE(run->ended());
    EXPECT_EQ(run->exit_code(), 0);
    for (int i = 0; i < 1000 && !run->thread_finished(); ++i) usleep(1000);
    EXPECT_TRUE(run->thread_finished());
    // The one descriptor left is the test's reader, closed just below.
    EXPECT_EQ(open_descriptors_of(pipe), 1) << "the pipe is still open for writing, not only for the reader";
    ::close(reader);
}

// A table that is one line of a gigabyte: reading it takes a while, and a close
// must not wait for the end of the line.
TEST_F(RunEnd, CloseDuringTheReadOfAGigabyteLine) {
    const std::string big = temp.file("big.txt");
    {
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);  // sparse: zeros, no line end
        ::close(fd);
    }
    // This is captured by reference; its value after the close shows whether a partly read line
    // was stored.
    std::string line = "kept";
    run->start([this, &line] {
        h().file_open("big.txt", host::FileMode::Input, 1);
        st(279);
        h().file_line_input(1, line);
        st(282);
        h().print_string("never", true);
    });
    // Wait until the reader is well into the line: the position of its descriptor.
    long long position = 0;
    // Up to 5000 polls at 1 ms, until the descriptor on big.txt is at least 16 MiB (16,777,216
    // bytes) in, read from the pos field of its fdinfo entry.
    for (int i = 0; i < 5000 && position < (16LL << 20); ++i) {
        usleep(1000);
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            // Only the descriptor opened on big.txt is looked at, so position stays 0 until the
            // calculator has opened it.
            if (std::filesystem::read_symlink(fd.path(), ec) != big) continue;
            std::string info = support::read_file("/proc/self/fdinfo/" + fd.path().filename().string());
            // The text after "pos:" is whitespace and then the offset; stoll skips the leading
            // whitespace.
            position = std::stoll(info.substr(info.find("pos:") + 4));
        }
    }
    ASSERT_GE(position, 16LL << 20) << "the line is not being read";
    // A position still below 1 GiB means the close below arrives in the middle of the line.
    ASSERT_LT(position, 1LL << 30) << "the line was read to its end before the close";
    run->close_window();
    EXPECT_TRUE(run->ended());
    for (int i = 0; i < 1000 && !run->thread_finished(); ++i) usleep(1000);
    ASSERT_TRUE(run->thread_finished());
    EXPECT_TRUE(line == "kept") << "a line given up is not stored; it holds " << line.size() << " bytes";
    EXPECT_EQ(run->row_trimmed(1), "");
    EXPECT_EQ(open_descriptors_of(big), 0);
}

// A key typed before start is kept and taken by the first wait at once, and the second wait then
// takes the extended key. The body returns normally, so the thread finishes while the run is not
// ended.
TEST_F(RunEnd, KeyWaitTakesAKeyTypedBefore) {
    run->type("q");
    run->start([this] {
        wait_for_key();
        h().print_string("went on", true);
        wait_for_key();
    });
    ASSERT_TRUE(run->wait_idle());
    EXPECT_EQ(run->row_trimmed(1), "went on");
    run->extended_key(72);
    ASSERT_TRUE(run->wait_idle());
    EXPECT_TRUE(run->thread_finished());
    EXPECT_FALSE(run->ended());
}

// end_program shows the prompt on row 25. A close during it ends the run with exit code 0 but
// leaves exit_requested false, unlike a key answering the prompt in the next test.
TEST_F(RunEnd, CloseDuringTheEndPrompt) {
    run->start([this] {
        open_results();
        h().print_string(" The FF Table must be of 1 deg. resolution but is not!", true);
        h().end_program();
    });
    ASSERT_TRUE(run->wait_idle());
    EXPECT_EQ(run->row_trimmed(25), "Press any key to continue");
    run->close_window();
    expect_ended_with_files_closed();
    EXPECT_FALSE(h().exit_requested.load());
}

TEST_F(RunEnd, EndPromptDiscardsKeysTypedBeforeAndEndsOnTheNext) {
    // These keys are typed before the prompt appears and are dropped, so the run is still going
    // after wait_idle.
    run->type("abc");
    run->start([this] {
        open_results();
        h().color_set(9);
        h().print_string(" Please close the program window ...", true);
        h().end_program();
    });
    ASSERT_TRUE(run->wait_idle());
    EXPECT_FALSE(run->ended());
    EXPECT_EQ(run->row_trimmed(1), " Please close the program window ...");
    EXPECT_EQ(run->row_trimmed(25), "Press any key to continue");
    // The prompt is drawn in colour 9, the colour set before the message.
    EXPECT_EQ(run->fg(25, 1), 9);
    // A key typed after the prompt ends the run and sets exit_requested.
    run->type(" ");
    ASSERT_TRUE(run->wait_idle());
    EXPECT_TRUE(h().exit_requested.load());
    expect_ended_with_files_closed();
}

TEST_F(RunEnd, ExitRequestAndHaltEndTheRunWithoutAPrompt) {
    run->start([this] {
        open_results();
        // The flag plus the halt end the run, and row 25 staying empty shows no end prompt was
        // drawn.
        h().exit_requested.store(true);
        st(185);
        h().halt_program_thread();
    });
    ASSERT_TRUE(run->wait_idle());
    expect_ended_with_files_closed();
    EXPECT_EQ(run->row_trimmed(25), "");
}

TEST_F(RunEnd, UnhandledErrorBoxNoEndsTheRun) {
    // Every box is answered No.
    run->answer_boxes_with(false);
    run->start([this] {
        open_results();
        h().file_open("x.txt", host::FileMode::Output, 0);  // number 0: error 52
        // The error from the file open is reported at this statement end, with its location 1050
        // in the box text. The No answer ends the run before "never" is printed.
        st(1050);
        h().file_print(2, "never", true);
    });
    ASSERT_TRUE(run->wait_idle());
    expect_ended_with_files_closed();
    ASSERT_EQ(run->boxes().size(), 1u);
    EXPECT_EQ(run->boxes()[0].first, "Unhandled Error #52");
    EXPECT_EQ(run->boxes()[0].second, "Line: 1050 (in main module)\nBad file name or number\nContinue?");
}

TEST_F(RunEnd, CriticalErrorEndsTheProcessAtOnce) {
    run->start([this] {
        open_results();
        // The box for error 11 asks nothing: its text is only the message. The run still ends with
        // the results file closed and exit code 0.
        h().raise_error(11);
        h().file_print(2, "never", true);
    });
    ASSERT_TRUE(run->wait_idle());
    expect_ended_with_files_closed();
    ASSERT_EQ(run->boxes().size(), 1u);
    EXPECT_EQ(run->boxes()[0].first, "Critical Error");
    EXPECT_EQ(run->boxes()[0].second, "Division by zero");
}

TEST_F(RunEnd, PauseHoldsTheRunUntilReleased) {
    // The run is paused before the thread starts, so the first statement end holds the thread
    // while the virtual clock reaches 1000 ms with nothing printed.
    h().set_pause(true);
    run->start([this] {
        st(1);
        h().print_string("released", true);
        wait_for_key();
    });
    while (run->virtual_ms() < 1000) usleep(100);
    EXPECT_EQ(run->row_trimmed(1), "");
    h().set_pause(false);
    ASSERT_TRUE(run->wait_idle());
    EXPECT_EQ(run->row_trimmed(1), "released");
}

// Prints 3000 lines in 16 colours while this thread takes snapshots, then checks where the end of
// the output sits.
TEST(Harness, SnapshotsWhileTheCalculatorPrintsAndScrolls) {
    HeadlessRun run(std::filesystem::temp_directory_path().string());
    host::Host& h = run.host();
    run.start([&h] {
        for (int i = 0; i < 3000; ++i) {
            h.color_set(static_cast<uint32_t>(i % 16));
            h.print_string("line " + std::to_string(i), true);
            if (i % 500 == 0) h.window_title_set("title " + std::to_string(i));
        }
        std::string key;
        while (key.empty()) {
            key = h.inkey_read();
            if (h.events_pending.load() != 0) h.check_events(142);
        }
    });
    // The frame builder's side: whole frames, each a consistent copy.
    int frames = 0;
    // The frame count bounds the loop, so it ends even if the host never turns idle.
    while (!h.idle() && frames < 100000) {
        const host::Snapshot shot = h.snapshot();
        EXPECT_GE(shot.cursor_row, 1);
        EXPECT_LE(shot.cursor_row, host::SCREEN_ROWS);
        ++frames;
    }
    ASSERT_TRUE(run.wait_idle());
    EXPECT_EQ(run.row_trimmed(23), "line 2999");
    EXPECT_EQ(run.fg(23, 1), 2999 % 16);
    EXPECT_EQ(run.title(), "title 2500");
    EXPECT_EQ(run.cursor_row(), 24);
}

TEST(Harness, DestroyingARunningHarnessClosesIt) {
    auto run = std::make_unique<HeadlessRun>(std::filesystem::temp_directory_path().string());
    host::Host& h = run->host();
    run->start([&h] {
        // The loop only leaves through check_events, so destroying the run must end the thread
        // from there.
        for (;;) {
            if (h.events_pending.load() != 0) h.check_events(1);
            h.inkey_read();
        }
    });
    ASSERT_TRUE(run->wait_idle());
    run.reset();  // must not hang
}

}  // namespace
