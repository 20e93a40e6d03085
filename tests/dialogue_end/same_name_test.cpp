// Two copies of the program saving one results name at the same moment, and a
// results file that someone else keeps: whatever the timing, the file is one run's
// whole output, never pieces of two.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <new>
#include <thread>

#include "tests/dialogue_end/fixtures.h"

namespace dlgtest {
namespace {

using namespace std::chrono_literals;

constexpr int64_t STEP_WAIT_MS = 60000;
const std::string HELD_MESSAGE = " A file with the same name is already opened in another application!";

// The results of one copy. The two differ in their header and in their length, so
// that any mix of them, or a tail of the longer one, shows.
struct Copy {
    float t_sky;
    int16_t step;
};
constexpr Copy LONG_COPY{12.5f, 1};   // 91 rows
constexpr Copy SHORT_COPY{77.0f, 5};  // 19 rows

void fill(calc::RunData& d, const Copy& copy) {
    fill_results(d, 0, 90, copy.step);
    d.t_sky = copy.t_sky;
}

std::string expected_file(const Copy& copy, const std::string& name, const Stamp& stamp) {
    calc::RunData d;
    fill(d, copy);
    d.results_file_name = name + ".txt";
    return expected_results_file(d, stamp.date, stamp.time);
}

// Where the two copies meet before their Enter: memory that the fork shares.
struct Meeting {
    std::atomic<int> at_the_name{0};
};

// One copy in a child process: its results, the save step, the name typed; Enter
// goes as soon as the other copy has typed the name too.
pid_t start_copy(const std::string& folder, const Copy& copy, const std::string& name, Meeting& meeting) {
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // A killed test takes its copies along, instead of leaving them to run on.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(4);
    bool ok = false;
    {
        support::HeadlessRun run(folder);
        fill(run.calculator().data(), copy);
        start_save_step(run);
        answer(run, "Y");
        run.type(name);
        if (run.wait_idle(STEP_WAIT_MS)) {
            meeting.at_the_name.fetch_add(1);
            const auto give_up = std::chrono::steady_clock::now() + 30s;
            // A busy wait: a sleep would put more time between the two Enters than the write takes.
            while (meeting.at_the_name.load() < 2 && std::chrono::steady_clock::now() < give_up) {
            }
            run.type("\r");
            ok = run.wait_idle(STEP_WAIT_MS) && run.ended() && run.exit_code() == 0;
            if (!ok) std::cerr << screen(run) << "\n";
        }
    }
    std::fflush(nullptr);
    ::_exit(ok ? 0 : 1);
}

int exit_status(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SameResultsName, TwoCopiesSavingAtOnceLeaveOneWholeRun) {
    constexpr int TRIES = 60;
    void* shared = ::mmap(nullptr, sizeof(Meeting), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    const std::string name = "same name";
    int long_whole = 0, short_whole = 0, mixed = 0, with_nul = 0;
    for (int t = 0; t < TRIES; ++t) {
        support::TempFolder folder("same name \xc3\xa9");
        auto* meeting = new (shared) Meeting;
        const pid_t first = start_copy(folder.path(), LONG_COPY, name, *meeting);
        const pid_t second = start_copy(folder.path(), SHORT_COPY, name, *meeting);
        ASSERT_EQ(exit_status(first), 0) << "try " << t;
        ASSERT_EQ(exit_status(second), 0) << "try " << t;
        meeting->~Meeting();

        const std::string bytes = read_file(folder.file(name + ".txt"));
        const Stamp stamp = stamp_of(bytes);
        if (bytes == expected_file(LONG_COPY, name, stamp)) {
            ++long_whole;
        } else if (bytes == expected_file(SHORT_COPY, name, stamp)) {
            ++short_whole;
        } else {
            ++mixed;
            if (bytes.find('\0') != std::string::npos) ++with_nul;
            ADD_FAILURE() << "try " << t << ": " << bytes.size() << " bytes, neither run's file";
        }
    }
    ::munmap(shared, sizeof(Meeting));
    std::printf("%d tries: the long run whole %d, the short run whole %d, mixed %d (%d with NUL bytes)\n", TRIES,
                long_whole, short_whole, mixed, with_nul);
    EXPECT_EQ(mixed, 0);
}

// A results file of another copy, which holds its lock on it until released.
class HeldFile {
public:
    static constexpr const char* THEIRS = "the results of another copy\r\n";

    HeldFile(const TempFolder& folder, const std::string& name) {
        if (!folder.write(name, THEIRS)) return;
        fd_ = ::open(folder.file(name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) release();
    }
    ~HeldFile() { release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool locked() const { return fd_ >= 0; }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Someone else holds the file for longer than the program waits: the message, the
// other's file as it was, and once it is free, the name saves.
TEST(SameResultsName, AFileHeldBeyondTheWaitGivesTheMessageAndStaysAsItWas) {
    TempFolder folder;
    HeldFile held(folder, "held.txt");
    ASSERT_TRUE(held.locked());

    support::HeadlessRun run(folder.path());
    start_at_file_name(run);
    const auto typed = std::chrono::steady_clock::now();
    answer(run, "held");
    const auto waited = std::chrono::steady_clock::now() - typed;
    const int row = find_row(run, HELD_MESSAGE);
    ASSERT_NE(row, 0) << screen(run);
    EXPECT_EQ(run.fg(row, 2), 12);
    EXPECT_EQ(run.row_trimmed(row + 2), " Press any key to continue!");
    EXPECT_GE(waited, 1900ms) << "the program waits a moment for the file";
    EXPECT_LT(waited, 5s);
    EXPECT_EQ(read_file(folder.file("held.txt")), HeldFile::THEIRS);

    held.release();
    key(run);
    answer(run, "held");
    ASSERT_TRUE(run.ended()) << screen(run);
    const std::string bytes = read_file(folder.file("held.txt"));
    EXPECT_EQ(bytes, expected_results_file(run.calculator().data(), stamp_of(bytes).date, stamp_of(bytes).time));
}

// A close while the program waits for the file: the run ends at once, not when
// the wait would have run out, and the other's file is as it was.
TEST(SameResultsName, ACloseDuringTheWaitEndsTheRunAtOnce) {
    TempFolder folder;
    HeldFile held(folder, "held.txt");
    ASSERT_TRUE(held.locked());

    support::HeadlessRun run(folder.path());
    start_at_file_name(run);
    run.type_line("held");
    std::this_thread::sleep_for(300ms);
    ASSERT_FALSE(run.host().idle()) << "still waiting for the file" << screen(run);
    const auto asked = std::chrono::steady_clock::now();
    run.close_window();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s) << "the whole wait is 2 s";
    EXPECT_TRUE(run.ended());
    EXPECT_EQ(find_row(run, HELD_MESSAGE), 0) << screen(run);
    EXPECT_EQ(read_file(folder.file("held.txt")), HeldFile::THEIRS);
}

}  // namespace
}  // namespace dlgtest
