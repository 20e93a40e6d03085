#include "tests/support/temp_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace support {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix, Access access) {
    // TMPDIR may be private to the user running the tests; a folder meant for every
    // user goes where every user can reach it.
    const std::string parent = access == Access::Everyone ? std::string("/tmp") : fs::temp_directory_path().string();
    const std::string pattern = parent + "/" + prefix + "_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder " + pattern);
    path_ = buf.data();
    if (access == Access::Everyone) ::chmod(path_.c_str(), 0777);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Files and folders made unreadable by a test must not stop the clean-up.
    for (const auto& entry : fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec)) {
        if (!entry.is_symlink(ec)) ::chmod(entry.path().c_str(), 0777);
    }
    fs::remove_all(path_, ec);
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
