#include "host/files.h"
#include "host/host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

namespace host {
namespace {

constexpr unsigned char CR = 13;
constexpr unsigned char LF = 10;
constexpr unsigned char CTRL_Z = 26;

constexpr size_t READ_BUFFER_BYTES = 64 * 1024;
// How long a write to a full pipe waits before it looks at the give-up flag again.
constexpr int PIPE_WAIT_MS = 16;
// How long a results file that someone else is writing is waited for, and how often
// the wait looks again (and at the give-up flag): a close must not be held up.
constexpr auto LOCK_WAIT = std::chrono::seconds(2);
constexpr int LOCK_POLL_MS = 10;

// Characters that the host's file system never allows in a name.
bool name_is_refused(std::string_view name) {
    if (name.empty()) return true;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32) return true;   // NUL included: it would cut the name short
        if (std::strchr("<>\"|?*", ch) != nullptr) return true;
    }
    return false;
}

bool is_denied(int err) { return err == EACCES || err == EPERM; }

int32_t read_failure_code(int err) { return is_denied(err) ? ERR_PERMISSION_DENIED : ERR_PATH_FILE_ACCESS; }

int32_t write_failure_code(int err) { return is_denied(err) ? ERR_PERMISSION_DENIED : ERR_PATH_FILE_ACCESS; }

// The keys give the letters from 128 up as their Latin-1 bytes, while the file
// system's names are UTF-8, as every other program here writes them: each such byte
// becomes its code point's two UTF-8 bytes, or a typed "é" would never reach the
// file a user sees as "é". Both slashes separate folders.
std::string file_system_name(std::string_view typed) {
    std::string out;
    out.reserve(typed.size() * 2);
    for (const char ch : typed) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out.push_back('/');
        } else if (c < 0x80) {
            out.push_back(ch);
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The folder part of a path ("." when it has none).
std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A missing file and a missing folder both come back as ENOENT; the user is
// told which one it was.
int32_t open_failure_code(int err, const std::string& path) {
    switch (err) {
    case ENOTDIR:
    case ENAMETOOLONG:
        return ERR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ERR_PERMISSION_DENIED;
    case ENOENT: {
        struct stat st {};
        const std::string folder = folder_of(path);
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERR_PATH_NOT_FOUND;
        return ERR_FILE_NOT_FOUND;
    }
    default:
        return ERR_FILE_NOT_FOUND;
    }
}

struct OpenFile {
    int fd = -1;
    FileMode mode = FileMode::Input;
    // A pipe or socket is written without blocking, so that a reader who never
    // reads cannot hold the program: the write waits in steps it can give up.
    bool write_waits_in_steps = false;
    std::vector<unsigned char> buffer;   // read-ahead of an INPUT file
    size_t pos = 0;
    size_t len = 0;
    bool at_ctrl_z = false;              // reading never passes a Ctrl-Z

    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // Refills the buffer when it is used up. Returns 0 at the end of the data,
    // the number of bytes now waiting, or -1 with errno set.
    ssize_t fill() {
        if (pos < len) return static_cast<ssize_t>(len - pos);
        pos = 0;
        len = 0;
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) len = static_cast<size_t>(got);
            return got;
        }
    }
};

}  // namespace

struct FileTable::Impl {
    std::string base_folder;
    const std::atomic<bool>* give_up = nullptr;
    std::map<int32_t, std::unique_ptr<OpenFile>> files;

    // The base folder comes from the system and is used as it is; only the typed name is converted.
    std::string full_path(std::string_view name) const {
        std::string path = file_system_name(name);
        if (path.front() == '/' || base_folder.empty()) return path;
        std::string joined = base_folder;
        if (joined.back() != '/') joined.push_back('/');
        joined += path;
        return joined;
    }

    OpenFile* find(int32_t number) {
        const auto it = files.find(number);
        return it == files.end() ? nullptr : it->second.get();
    }

    bool giving_up() const { return give_up != nullptr && give_up->load(std::memory_order_relaxed); }

    // Two copies of the program saving one name at the same moment would write
    // into each other's file: the writer holds the file's lock until it closes it,
    // and the next one waits its turn. A holder that keeps it beyond the wait is
    // reported as a file that someone else has open.
    int32_t lock_for_writing(int fd) const {
        const auto deadline = std::chrono::steady_clock::now() + LOCK_WAIT;
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
            if (errno == EINTR) continue;
            // A file system without locks (ENOLCK and the like) is still written, as before.
            if (errno != EWOULDBLOCK) return 0;
            if (giving_up()) return GAVE_UP;
            if (std::chrono::steady_clock::now() >= deadline) return ERR_PERMISSION_DENIED;
            ::poll(nullptr, 0, LOCK_POLL_MS);
        }
    }
};

FileTable::FileTable() : impl_(std::make_unique<Impl>()) {}

FileTable::~FileTable() = default;

void FileTable::set_base_folder(std::string folder) { impl_->base_folder = std::move(folder); }

void FileTable::set_give_up_flag(const std::atomic<bool>* flag) { impl_->give_up = flag; }

int32_t FileTable::open(std::string_view name, FileMode mode, int32_t number) {
    if (number < 1) return ERR_BAD_FILE_NAME_OR_NUMBER;
    if (impl_->find(number) != nullptr) return ERR_FILE_ALREADY_OPEN;
    if (name_is_refused(name)) return ERR_FILE_NOT_FOUND;

    const std::string path = impl_->full_path(name);
    // O_NONBLOCK keeps a fifo without a writer from hanging the open; it is
    // switched off again below.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Truncation waits for the lock (below): a file that someone else is writing stays whole.
    flags |= mode == FileMode::Input ? O_RDONLY : (O_WRONLY | O_CREAT);
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return open_failure_code(errno, path);

    auto file = std::make_unique<OpenFile>();
    file->fd = fd;
    file->mode = mode;

    struct stat st {};
    if (::fstat(fd, &st) != 0) return ERR_FILE_NOT_FOUND;
    if (S_ISDIR(st.st_mode)) return ERR_PERMISSION_DENIED;   // a folder opened as a file
    // A device, fifo or socket has no end a table could reach (/dev/zero would
    // grow one line without limit, a fifo could wait for ever): not a file to read.
    if (mode == FileMode::Input && !S_ISREG(st.st_mode)) return ERR_FILE_NOT_FOUND;
    file->write_waits_in_steps = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
    if (!file->write_waits_in_steps) {
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    }
    // A pipe or a device has no content to protect and nothing to empty.
    if (mode == FileMode::Output && S_ISREG(st.st_mode)) {
        if (const int32_t locked = impl_->lock_for_writing(fd); locked != 0) return locked;
        int truncated;
        do {
            truncated = ::ftruncate(fd, 0);
        } while (truncated != 0 && errno == EINTR);
        if (truncated != 0) return write_failure_code(errno);
    }

    if (mode == FileMode::Input) {
        file->buffer.resize(READ_BUFFER_BYTES);
        if (file->fill() < 0) return read_failure_code(errno);
        if (file->len > 0 && file->buffer[0] == CTRL_Z) file->at_ctrl_z = true;
    }
    impl_->files[number] = std::move(file);
    return 0;
}

void FileTable::close(int32_t number) { impl_->files.erase(number); }

void FileTable::close_all() { impl_->files.clear(); }

int32_t FileTable::line_input(int32_t number, std::string& line) {
    OpenFile* f = impl_->find(number);
    if (f == nullptr) return ERR_BAD_FILE_NAME_OR_NUMBER;
    if (f->mode != FileMode::Input) return ERR_PATH_FILE_ACCESS;

    std::string got;
    bool any_byte = false;
    while (!f->at_ctrl_z) {
        // A line of gigabytes takes seconds to read: a close must not wait for it.
        if (impl_->giving_up()) return GAVE_UP;
        const ssize_t waiting = f->fill();
        if (waiting < 0) return read_failure_code(errno);
        if (waiting == 0) break;   // end of the file
        const unsigned char* start = f->buffer.data() + f->pos;
        const unsigned char* end = f->buffer.data() + f->len;
        const unsigned char* p = start;
        while (p != end && *p != CR && *p != LF && *p != CTRL_Z) ++p;
        if (p != start) {
            got.append(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
            any_byte = true;
        }
        f->pos = static_cast<size_t>(p - f->buffer.data());
        if (p == end) continue;
        if (*p == CTRL_Z) {
            f->at_ctrl_z = true;
            break;
        }
        // A line end: CR or LF, and its partner when the other one follows.
        const unsigned char first = *p;
        ++f->pos;
        // A failed look at the next byte keeps the line; the next read meets the failure again.
        if (f->fill() > 0) {
            const unsigned char partner = first == CR ? LF : CR;
            if (f->buffer[f->pos] == partner) ++f->pos;
        }
        line = std::move(got);
        return 0;
    }
    if (!any_byte) {
        line.clear();
        return ERR_INPUT_PAST_END;
    }
    line = std::move(got);
    return 0;
}

int32_t FileTable::print(int32_t number, std::string_view text, bool line_end) {
    if (number < 0) return 0;
    OpenFile* f = impl_->find(number);
    if (f == nullptr) return ERR_BAD_FILE_NAME_OR_NUMBER;
    if (f->mode != FileMode::Output) return ERR_BAD_FILE_MODE;

    static const char LINE_END[2] = {static_cast<char>(CR), static_cast<char>(LF)};
    struct iovec parts[2];
    parts[0].iov_base = const_cast<char*>(text.data());
    parts[0].iov_len = text.size();
    parts[1].iov_base = const_cast<char*>(LINE_END);
    parts[1].iov_len = line_end ? 2 : 0;
    int first = 0;
    // Straight through to the file: nothing stays in memory that a crash could lose.
    while (first < 2) {
        if (parts[first].iov_len == 0) {
            ++first;
            continue;
        }
        const ssize_t put = ::writev(f->fd, parts + first, 2 - first);
        if (put < 0) {
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && f->write_waits_in_steps) {
                if (impl_->giving_up()) return GAVE_UP;
                struct pollfd room {f->fd, POLLOUT, 0};
                ::poll(&room, 1, PIPE_WAIT_MS);
                continue;
            }
            // A pipe whose reader has gone (EPIPE) ends here like a full disk.
            return write_failure_code(errno);
        }
        if (put == 0) return ERR_PATH_FILE_ACCESS;
        size_t left = static_cast<size_t>(put);
        while (first < 2 && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            parts[first].iov_len = 0;
            ++first;
        }
        if (first < 2) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return 0;
}

}  // namespace host
