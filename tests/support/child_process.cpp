/*
 * Starts a program as a child process for the tests and follows it to its end. start merges the
 * extra variables into the inherited environment and forks; in the child, become resets signals,
 * applies an optional resource limit, points the standard streams at files and execs. A failed
 * chdir or exec sends its errno back through a close-on-exec pipe, so start returns false only
 * after learning of it. wait, wait_exit and running reap the child once and then answer from the
 * stored status, and the destructor kills and reaps a child still running.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace support {

namespace {

// An inherited variable whose name is among the extras is dropped before the extras are appended,
// so an extra such as LD_LIBRARY_PATH replaces the old value instead of adding a second entry.
std::vector<std::string> merged_environment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string kv = *e;
        if (extra.count(kv.substr(0, kv.find('='))) == 0) out.push_back(kv);
    }
    for (const auto& [k, v] : extra) out.push_back(k + "=" + v);
    return out;
}

// Exit codes come back as they are, a death by signal as 128 plus its number (SIGTERM gives 143),
// and anything else as -1.
int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void become(char* const argv[], char* const envp[], const char* err_path, const char* out_path,
                         const char* folder, const ChildOptions& options, pid_t parent, int report) {
    // A test that dies must not leave its program running (nor one that died just now).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    // The child inherits the parent's blocked signals; clearing them lets a SIGTERM sent by a test
    // take effect.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
    if (options.limit) {
        // Soft and hard limits are both set to the value, so the program cannot raise its own
        // limit again.
        const rlimit value{options.limit->value, options.limit->value};
        setrlimit(options.limit->resource, &value);
    }
    const int null = open("/dev/null", O_RDWR);
    const int err = open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null >= 0) dup2(null, 0);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    int why = 0;
    if (folder != nullptr && chdir(folder) != 0) {
        why = errno;
    } else {
        execve(argv[0], argv, envp);
        why = errno;
    }
    // The parent takes a read of exactly sizeof why bytes as the sign that chdir or exec failed.
    const ssize_t sent = write(report, &why, sizeof why);
    static_cast<void>(sent);
    _exit(127);
}

}  // namespace

Child::~Child() { kill_now(); }

bool Child::start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                  const ChildOptions& options) {
    error_.clear();
    std::vector<std::string> envs = merged_environment(env);
    std::vector<std::string> args = argv;
    std::vector<char*> cargv, cenv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : envs) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const char* err_path = options.stderr_path.empty() ? "/dev/null" : options.stderr_path.c_str();
    const char* out_path = options.stdout_path.empty() ? "/dev/null" : options.stdout_path.c_str();
    const char* folder = options.folder.empty() ? nullptr : options.folder.c_str();
    // The child reports a failed exec through this pipe; a successful one closes it.
    int report[2];
    // With O_CLOEXEC, a successful exec closes the write end, and the parent's read then returns
    // 0.
    if (pipe2(report, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (pid_ == 0) become(cargv.data(), cenv.data(), err_path, out_path, folder, options, parent, report[1]);
    // The parent's own write end must be closed, or the read below would never see end of file.
    close(report[1]);
    int why = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &why, sizeof why);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    reaped_ = false;
    // The child has already exited with 127 here, so it is reaped at once and the errno is
    // reported.
    if (got == static_cast<ssize_t>(sizeof why)) {
        waitpid(pid_, &status_, 0);
        reaped_ = true;
        error_ = "cannot run " + argv[0] + (folder != nullptr ? " in " + options.folder : std::string()) + ": " +
                 std::strerror(why);
        std::fprintf(stderr, "%s\n", error_.c_str());
        return false;
    }
    return true;
}

int Child::wait_exit(int timeout_ms) {
    if (pid_ <= 0) return -1;
    if (reaped_) return decode_status(status_);
    // Polls every 5 ms without blocking; a timeout of 0 checks once and returns -1 while the child
    // runs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const pid_t r = waitpid(pid_, &status_, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            return decode_status(status_);
        }
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int Child::wait() {
    if (pid_ <= 0) return -1;
    if (!reaped_) {
        // Only EINTR is retried; any other failure still marks the child as reaped.
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }
    return decode_status(status_);
}

// The check reaps the child as a side effect once it has ended.
bool Child::running() { return pid_ > 0 && !reaped_ && wait_exit(0) == -1; }

void Child::kill_now() {
    if (pid_ <= 0 || reaped_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    reaped_ = true;
}

}  // namespace support
