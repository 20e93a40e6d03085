// support::TempFolder, where every suite keeps its files: each folder goes away with
// what it holds when its process ends, through the destructor on a normal end and
// through the process's watcher when the process is killed, as ctest kills a test
// that runs out of time (SIGKILL: no destructor runs).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using support::file_exists;
using support::TempFolder;

// What a shell, or a protocol of lines or of blank-separated words, gets wrong.
const std::string ODD = "a blank, 'single' and \"double\" quotes, \xc3\xa9, $HOME, `x`, \\ and a\nnew line";

enum class End { Killed, Normally };

// In a child process, with `tmpdir` as its TMPDIR: a folder made and removed again,
// then one made for its owner and one for everyone, each with a file and a folder
// that nobody may read, holding a file. The paths go to `out`, each ended by a NUL,
// the removed one first. Then the child waits to be killed, or ends on its own.
[[noreturn]] void make_folders(const std::string& tmpdir, int out, End end) {
    ::setenv("TMPDIR", tmpdir.c_str(), 1);
    std::vector<std::string> paths;
    {
        const TempFolder gone{"orvane_gone " + ODD};
        paths.push_back(gone.path());
    }
    std::vector<std::unique_ptr<TempFolder>> kept;
    kept.push_back(std::make_unique<TempFolder>("orvane_owner " + ODD));
    kept.push_back(std::make_unique<TempFolder>("orvane_everyone \xc3\xa9", TempFolder::Access::Everyone));
    for (const auto& folder : kept) {
        const bool filled = folder->write(ODD, "x") && ::mkdir(folder->file("locked").c_str(), 0700) == 0 &&
                            folder->write("locked/" + ODD, "x") && ::chmod(folder->file("locked").c_str(), 0) == 0;
        if (!filled) ::_exit(2);
        paths.push_back(folder->path());
    }
    for (const std::string& p : paths) {
        if (::write(out, p.c_str(), p.size() + 1) != static_cast<ssize_t>(p.size() + 1)) ::_exit(3);
    }
    ::close(out);
    if (end == End::Normally) {
        kept.clear();
        ::_exit(0);
    }
    for (;;) ::pause();
}

struct Child {
    pid_t pid = -1;
    std::vector<std::string> paths;  // the removed folder first
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
};

void start(Child& child, const std::string& tmpdir, End end) {
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    child.pid = ::fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        // Should this test be killed first, the child and so its folders go with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        ::close(pipe[0]);
        make_folders(tmpdir, pipe[1], end);
    }
    ::close(pipe[1]);
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) != 0;) {
        if (n > 0) all.append(buf, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    }
    ::close(pipe[0]);
    for (size_t at = 0, nul; (nul = all.find('\0', at)) != std::string::npos; at = nul + 1) {
        child.paths.push_back(all.substr(at, nul - at));
    }
    ASSERT_EQ(child.paths.size(), 3u) << "the child could not make its folders";
}

std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

TEST(TempFolder, AKilledProcessLeavesNoneOfItsFoldersButTakesNothingElse) {
    // The child's TMPDIR, and with this folder this process has a watcher of its own
    // before the fork, which the child must not count on: it lives on past the child.
    const TempFolder tmpdir{"orvane_tmpdir " + ODD};
    Child child;
    ASSERT_NO_FATAL_FAILURE(start(child, tmpdir.path(), End::Killed));
    const std::string gone = child.paths[0];
    const std::vector<std::string> kept(child.paths.begin() + 1, child.paths.end());
    EXPECT_EQ(fs::path(gone).parent_path(), fs::path(tmpdir.path()));
    EXPECT_EQ(fs::path(kept[0]).parent_path(), fs::path(tmpdir.path()));
    EXPECT_EQ(fs::path(kept[1]).parent_path(), fs::path("/tmp"));
    ASSERT_FALSE(file_exists(gone));
    for (const std::string& p : kept) ASSERT_TRUE(file_exists(p + "/locked")) << p;
    // The name of the folder the child removed is taken again, by someone else: it is
    // no longer the child's to remove.
    ASSERT_EQ(::mkdir(gone.c_str(), 0700), 0);

    ::kill(child.pid, SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(child.wait()));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((file_exists(kept[0]) || file_exists(kept[1])) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const std::string& p : kept) EXPECT_FALSE(file_exists(p)) << p << " is still there 10 s after the kill";
    // The watcher removes in the order the folders were made, so by now it would have
    // removed this one too.
    EXPECT_TRUE(file_exists(gone));
    EXPECT_EQ(entries_of(tmpdir.path()), std::vector<std::string>{fs::path(gone).filename().string()});
}

TEST(TempFolder, ANormalEndLeavesNothing) {
    const TempFolder tmpdir{"orvane_tmpdir " + ODD};
    Child child;
    ASSERT_NO_FATAL_FAILURE(start(child, tmpdir.path(), End::Normally));
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    for (const std::string& p : child.paths) EXPECT_FALSE(file_exists(p)) << p;
    EXPECT_EQ(entries_of(tmpdir.path()), std::vector<std::string>{});
}

// A relative TMPDIR would put the folders in the folder the test runs in, which is
// the build folder under test; a TMPDIR that cannot be written in would stop every
// test. Both mean /tmp.
TEST(TempFolder, ATmpdirThatCannotServeMeansTmp) {
    const char* was = std::getenv("TMPDIR");
    const std::optional<std::string> saved = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
    for (const std::string tmpdir : {".", "relative", "", "/nonexistent/orvane"}) {
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        const TempFolder folder{"orvane_fallback"};
        EXPECT_EQ(fs::path(folder.path()).parent_path(), fs::path("/tmp")) << "TMPDIR=" << tmpdir;
    }
    if (saved) ::setenv("TMPDIR", saved->c_str(), 1);
    else ::unsetenv("TMPDIR");
}

}  // namespace
