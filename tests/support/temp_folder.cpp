#include "tests/support/temp_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace support {

namespace fs = std::filesystem;

namespace {

// The destructor does not run when a test is killed (ctest ends a test that runs out
// of time with SIGKILL), so each process that makes a TempFolder starts a watcher:
// a shell in a session of its own that holds one end of a socket whose other end
// only this process has. The process sends "+path" for each folder it makes and
// "-path" for each it has removed, each ended by a NUL, the one byte no path holds.
// Once the process is gone, however it ended, the watcher reads the end of the
// stream and removes what is still listed.
const char WATCHER_SCRIPT[] = R"(
folders=()
while IFS= read -r -d '' record; do
  case $record in
    +*) folders+=("${record:1}") ;;
    -*) for i in "${!folders[@]}"; do
          if [[ ${folders[i]} == "${record:1}" ]]; then unset 'folders[i]'; break; fi
        done ;;
  esac
done
for folder in "${folders[@]}"; do
  # Only a folder of this user, not a link: a name taken again since by someone else
  # is theirs. Entries the test made unreadable must not stop the removal.
  if [[ -d $folder && ! -L $folder && -O $folder ]]; then
    chmod -R u+rwx -- "$folder" 2> /dev/null
    rm -rf -- "$folder"
  fi
done
)";

[[noreturn]] void report_and_exit(int report) {
    const int why = errno;
    const ssize_t sent = ::write(report, &why, sizeof why);
    static_cast<void>(sent);
    ::_exit(127);
}

// The child of the fork, in a process that may have other threads: only calls that
// are safe between fork and exec. The watcher is a grandchild, so that it is nobody's
// child to wait for, in a session of its own, out of reach of whatever kills the
// test's process group.
[[noreturn]] void become_watcher(int listen, int report, char* const argv[], char* const envp[]) {
    ::setsid();
    const pid_t pid = ::fork();
    if (pid < 0) report_and_exit(report);
    if (pid > 0) ::_exit(0);
    // Above 0, 1 and 2, which are taken over below.
    report = ::fcntl(report, F_DUPFD_CLOEXEC, 3);
    // A mask inherited from a test thread must not make the watcher deaf to signals.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // It keeps no folder of the test's busy and none of its files open: a test runner
    // waits for the end of the test's output, which the watcher must not hold.
    if (::chdir("/") != 0) report_and_exit(report);
    if (listen == 0) {
        ::fcntl(0, F_SETFD, 0);
    } else {
        ::dup2(listen, 0);
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve("/bin/bash", argv, envp);
    report_and_exit(report);
}

class Watcher {
public:
    void listed(const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        // A child made by fork has its parent's socket, which stays open while the
        // parent lives: the child's folders need a watcher that waits for the child.
        if (owner_ != ::getpid()) start();
        send('+', path);
    }
    void unlisted(const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        send('-', path);
    }

private:
    void start() {
        owner_ = ::getpid();
        if (socket_ >= 0) ::close(socket_);
        socket_ = -1;
        // Close-on-exec: a program the test runs must not keep the watcher waiting.
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return failed(errno);
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            const int why = errno;
            ::close(ends[0]);
            ::close(ends[1]);
            return failed(why);
        }
        // Made before the fork, which the child follows with no allocation. The locale
        // makes paths plain bytes to the shell, whatever they hold.
        char* const argv[] = {const_cast<char*>("orvane_temp_folder_watcher"), const_cast<char*>("-c"),
                              const_cast<char*>(WATCHER_SCRIPT), nullptr};
        char* const envp[] = {const_cast<char*>("LC_ALL=C"), const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        const pid_t middle = ::fork();
        if (middle == 0) become_watcher(ends[0], report[1], argv, envp);
        int why = errno;
        ::close(ends[0]);
        ::close(report[1]);
        bool running = false;
        if (middle > 0) {
            int status = 0;
            while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
            }
            // The watcher's exec closes the pipe; a fork or an exec that failed sends
            // its errno first.
            ssize_t got = 0;
            do {
                got = ::read(report[0], &why, sizeof why);
            } while (got < 0 && errno == EINTR);
            if (got < 0) why = errno;
            running = got == 0;
        }
        ::close(report[0]);
        if (!running) {
            ::close(ends[1]);
            return failed(why);
        }
        socket_ = ends[1];
    }

    void failed(int why) {
        std::fprintf(stderr, "TempFolder: cannot start the watcher of this process's folders (%s): if the process is killed, "
                     "they stay behind\n", std::strerror(why));
    }

    void send(char op, const std::string& path) {
        if (socket_ < 0) return;
        std::string record(1, op);
        record += path;
        record += '\0';
        // The whole record goes in one call as a rule, so that a forked child writing to
        // the same socket does not cut into it. MSG_NOSIGNAL: a watcher that is gone is
        // no reason for SIGPIPE to end the test.
        size_t done = 0;
        while (done < record.size()) {
            const ssize_t sent = ::send(socket_, record.data() + done, record.size() - done, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return;
            done += static_cast<size_t>(sent);
        }
    }

    std::mutex mutex_;
    int socket_ = -1;
    pid_t owner_ = 0;
};

// Never destroyed: a TempFolder that is itself static may be removed after any other
// static object is gone.
Watcher& watcher() {
    static Watcher* const w = new Watcher;
    return *w;
}

std::string make_under(const std::string& parent, const std::string& prefix) {
    const std::string pattern = parent + "/" + prefix + "_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return ::mkdtemp(buf.data()) != nullptr ? std::string(buf.data()) : std::string();
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix, Access access) {
    // TMPDIR may be private to the user running the tests; a folder meant for every
    // user goes where every user can reach it. A relative TMPDIR would put the folder
    // in the test's working folder, which is the build folder under test.
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string parent =
        access == Access::Owner && tmpdir != nullptr && tmpdir[0] == '/' ? std::string(tmpdir) : std::string("/tmp");
    path_ = make_under(parent, prefix);
    if (path_.empty() && parent != "/tmp") path_ = make_under("/tmp", prefix);
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder " + parent + "/" + prefix + "_XXXXXX");
    watcher().listed(path_);
    if (access == Access::Everyone) ::chmod(path_.c_str(), 0777);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Files and folders made unreadable by a test must not stop the clean-up.
    for (const auto& entry : fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec)) {
        // Never through a link: in a folder open to every user, one could be put in
        // the place of an entry between a look and a chmod by name.
        ::fchmodat(AT_FDCWD, entry.path().c_str(), 0777, AT_SYMLINK_NOFOLLOW);
    }
    fs::remove_all(path_, ec);
    // Unlisted only once it is gone: what could not be removed now gets another try
    // when the process ends.
    if (!file_exists(path_)) watcher().unlisted(path_);
}

bool TempFolder::write(const std::string& name, const std::string& content) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    return !out.fail();
}

bool file_exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace support
