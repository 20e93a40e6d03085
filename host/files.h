#pragma once
// Files numbered 1 and up, opened for INPUT or OUTPUT, with the host's line and
// error semantics on top of POSIX. Errors come back as the host's codes (0: none).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace host {

enum class FileMode { Input, Output };

class FileTable {
public:
    FileTable();
    ~FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    // Relative names are taken from this folder ("" = the current working directory).
    void set_base_folder(std::string folder);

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
