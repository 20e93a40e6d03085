#pragma once
// A fresh folder for one test, removed with everything in it when the test is done,
// and by a watcher of the process's own when the process ends without its destructor
// (killed, or ended by _exit).
#include <string>

namespace support {

class TempFolder {
public:
    enum class Access {
        Owner,     // only the user running the tests
        Everyone,  // open to every user, for runs that drop their privileges
    };

    // `prefix` names the folder, so a left-over one tells which test made it.
    explicit TempFolder(const std::string& prefix = "orvane_test", Access access = Access::Owner);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes `content` byte for byte to file(name); false when the file cannot be written.
    bool write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

// Something is at `path`: a file, a folder, or a link even when it leads nowhere.
bool file_exists(const std::string& path);

// The whole file as bytes; an empty text when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace support
