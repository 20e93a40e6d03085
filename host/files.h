#pragma once
// Files numbered 1 and up, opened for INPUT or OUTPUT, with the host's line and
// error semantics on top of POSIX. Errors come back as the host's codes (0: none).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace host {

enum class FileMode { Input, Output };

// What a read or a write returns when it gave up because the process is ending
// (see set_give_up_flag): not an error, and nothing more is done.
inline constexpr int32_t GAVE_UP = -1;

class FileTable {
public:
    FileTable();
    ~FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    // Relative names are taken from this folder ("" = the current working directory).
    void set_base_folder(std::string folder);
    // A line that does not end, or a pipe that nobody empties, could hold a read or
    // a write for ever; once this flag is set they give up (GAVE_UP) instead.
    void set_give_up_flag(const std::atomic<bool>* flag);

    // A name's bytes from 128 up are Latin-1 letters, as the keys give them; on disk
    // the name is UTF-8. A plain file opened for OUTPUT is locked (flock) until it
    // is closed and emptied only once the lock is held; a lock that someone else
    // keeps for more than two seconds gives ERR_PERMISSION_DENIED, the file untouched.
    int32_t open(std::string_view name, FileMode mode, int32_t number);
    void close(int32_t number);      // nothing happens when the number is free
    void close_all();
    int32_t line_input(int32_t number, std::string& line);  // line unchanged on errors other than 62
    int32_t print(int32_t number, std::string_view text, bool line_end);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
