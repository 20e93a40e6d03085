#pragma once
// A program that a test runs: started with a chosen environment, its output in files
// of the test's, ended with the test should the test die first.
#include <sys/resource.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace support {

struct ChildOptions {
    std::string stderr_path;  // where its standard error goes; /dev/null when empty
    std::string stdout_path;  // where its standard output goes; /dev/null when empty
    std::string folder;       // the folder it starts in; this process's when empty
    struct Limit {
        int resource;  // RLIMIT_...
        rlim_t value;
    };
    std::optional<Limit> limit;  // one resource limit of its own
};

class Child {
public:
    Child() = default;
    ~Child();  // kills a program that still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // argv[0] is the program's path; `env` is added to (or replaces in) this process's
    // environment. The program meets signals as a user's shell leaves them (none held
    // back or ignored), whatever the test runner does. False when the program could
    // not be run at all (no such file, not executable): then error() says why, and so
    // does a line on this process's stderr.
    bool start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const ChildOptions& options);
    bool start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& stderr_path) {
        return start(argv, env, ChildOptions{stderr_path, {}, {}, {}});
    }
    const std::string& error() const { return error_; }

    // The exit code, 128 + n when signal n ended it, -1 when it did not end within
    // the time (or never started).
    int wait_exit(int timeout_ms);
    int wait();  // wait_exit without a time limit
    bool running();
    void kill_now();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
    std::string error_;
};

}  // namespace support
