// The file table on real files in a temporary folder: line ends, Ctrl-Z, the
// writes that reach the disk at once, and each error code produced for real.
#include <gtest/gtest.h>

#include <dirent.h>
#include <grp.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/files.h"
#include "tests/support/temp_folder.h"

namespace {

using host::FileMode;
using host::FileTable;

// These are the codes FileTable returns, named after the conditions the tests below provoke; 0
// means success.
constexpr int32_t BAD_FILE_NAME_OR_NUMBER = 52;
constexpr int32_t FILE_NOT_FOUND = 53;
constexpr int32_t BAD_FILE_MODE = 54;
constexpr int32_t FILE_ALREADY_OPEN = 55;
constexpr int32_t INPUT_PAST_END = 62;
constexpr int32_t PERMISSION_DENIED = 70;
constexpr int32_t PATH_FILE_ACCESS = 75;
constexpr int32_t PATH_NOT_FOUND = 76;

// The user and group id that open_as_nobody switches its child to.
constexpr uid_t NOBODY = 65534;

using support::file_exists;
using support::read_file;
using support::TempFolder;

// The binary mode with truncation writes the bytes exactly, with no line-end translation. The
// ASSERT returns only from this helper, not from the calling test.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Counts the names in a folder other than "." and ".."; a folder that cannot be opened counts 0.
// The tests use it to show that failed opens created nothing.
size_t entries_in(const std::string& folder) {
    size_t n = 0;
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") ++n;
    }
    ::closedir(d);
    return n;
}

class Files : public testing::Test {
protected:
    // Each test gets its own temporary folder, and relative names resolve inside it.
    void SetUp() override { table.set_base_folder(dir.path()); }

    // All lines until the first error; the error code ends the list.
    std::vector<std::string> read_all(const std::string& name, int32_t& end_code) {
        std::vector<std::string> lines;
        // Uses number 1, so the caller must not have a file open on it.
        EXPECT_EQ(table.open(name, FileMode::Input, 1), 0);
        // The guard only bounds the loop, in case line_input never reports an error.
        for (int guard = 0; guard < 1000000; ++guard) {
            // The seed shows that line_input writes an empty line when it reports INPUT_PAST_END,
            // checked just below.
            std::string line = "unchanged";
            end_code = table.line_input(1, line);
            if (end_code != 0) {
                if (end_code == INPUT_PAST_END) {
                    EXPECT_EQ(line, "");
                }
                break;
            }
            lines.push_back(line);
        }
        // Closing frees number 1, so the next call can open it again.
        table.close(1);
        return lines;
    }

    TempFolder dir{"files_test"};
    FileTable table;
};

// name labels the SCOPED_TRACE, bytes go to disk, and lines are what read_all must return.
struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// Takes an explicit length so that embedded NUL bytes survive; the const char* constructor would
// stop at the first one.
std::string bytes(const char* s, size_t n) { return std::string(s, n); }

const std::vector<LineCase>& line_cases() {
    // CR, LF, CR LF and LF CR each end one line, but two equal ends in a row are two lines, so
    // "a\r\rb" has an empty middle line. A last line without an end still counts. Ctrl-Z ends the
    // file wherever it falls and drops the rest of its line. All other bytes, including NUL and
    // TAB, are kept.
    static const std::vector<LineCase> cases = {
        {"empty file", "", {}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"LF CR", "a\n\rb\n\r", {"a", "b"}},
        {"CR CR is two line ends", "a\r\rb", {"a", "", "b"}},
        {"LF LF is two line ends", "a\n\nb", {"a", "", "b"}},
        {"CR LF CR LF", "a\r\n\r\nb", {"a", "", "b"}},
        {"LF CR LF CR", "a\n\r\n\rb", {"a", "", "b"}},
        {"CR LF LF", "a\r\n\nb", {"a", "", "b"}},
        {"LF CR CR", "a\n\r\rb", {"a", "", "b"}},
        {"line end only", "\n", {""}},
        {"CR only", "\r", {""}},
        {"last line without line end", "a\nlast", {"a", "last"}},
        {"single line without line end", "x", {"x"}},
        {"Ctrl-Z first", "\x1a" "abc\n", {}},
        {"Ctrl-Z only", "\x1a", {}},
        {"Ctrl-Z inside a line", "ab\x1a" "cd\nef\n", {"ab"}},
        {"Ctrl-Z at a line start", "ab\n\x1a\ncd\n", {"ab"}},
        {"Ctrl-Z after CR", "abc\r\x1a", {"abc"}},
        {"NUL and TAB kept", bytes("a\0b\tc\n\0\n", 8), {bytes("a\0b\tc", 5), bytes("\0", 1)}},
        {"other bytes kept", "\x01\x7f\xff\x1b\x0c\n", {"\x01\x7f\xff\x1b\x0c"}},
        {"blanks kept", "  a  \r\n", {"  a  "}},
    };
    return cases;
}

TEST_F(Files, LineEndsCtrlZAndKeptBytes) {
    // All cases rewrite the same t.txt, and read_all closes it each time.
    for (const LineCase& c : line_cases()) {
        SCOPED_TRACE(c.name);
        write_file(dir.file("t.txt"), c.bytes);
        int32_t end_code = 0;
        EXPECT_EQ(read_all("t.txt", end_code), c.lines);
        // Every case ends on INPUT_PAST_END, the empty file included.
        EXPECT_EQ(end_code, INPUT_PAST_END);
    }
}

// Reading never passes the end: every later read gives 62 again.
TEST_F(Files, EndOfFileStaysTheEnd) {
    // In the first content the end comes from Ctrl-Z, in the second from the real end of the file.
    for (const std::string content : {"ab\x1a" "cd\n", "ab\n"}) {
        write_file(dir.file("t.txt"), content);
        ASSERT_EQ(table.open("t.txt", FileMode::Input, 1), 0);
        std::string line;
        EXPECT_EQ(table.line_input(1, line), 0);
        EXPECT_EQ(line, "ab");
        for (int k = 0; k < 3; ++k) {
            line = "x";
            EXPECT_EQ(table.line_input(1, line), INPUT_PAST_END);
            EXPECT_EQ(line, "");
        }
        table.close(1);
    }
}

// Line ends and their partners that fall on the edge of a read.
TEST_F(Files, LineEndsAcrossReadBoundaries) {
    // The lengths sit at and around 4096, 65536 and 131072. For reads of those sizes, the first
    // byte of the line end falls at the end of one read and its partner at the start of the next.
    for (const size_t n : {4095u, 4096u, 65534u, 65535u, 65536u, 65537u, 131071u}) {
        for (const std::string end : {"\r\n", "\n\r", "\r\r", "\n\n"}) {
            // The two end bytes are traced as their decimal codes, 13 for CR and 10 for LF, since
            // the bytes themselves do not print.
            SCOPED_TRACE(std::to_string(n) + " " + std::to_string(end[0]) + std::to_string(end[1]));
            const std::string first(n, 'x');
            write_file(dir.file("t.txt"), first + end + "y\n");
            int32_t end_code = 0;
            const std::vector<std::string> lines = read_all("t.txt", end_code);
            // Different bytes form one line end (CR LF or LF CR); equal bytes are two ends, with
            // an empty line between them.
            const bool pair = end[0] != end[1];
            const std::vector<std::string> want =
                pair ? std::vector<std::string>{first, "y"} : std::vector<std::string>{first, "", "y"};
            EXPECT_EQ(lines, want);
        }
    }
}

TEST_F(Files, TenMegabyteLine) {
    std::string big(10 * 1024 * 1024, '\0');
    // Cycling through 23 letters makes a shifted, repeated or lost block change the content.
    for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<char>('A' + k % 23);
    write_file(dir.file("big.txt"), big + "\r\nend");
    int32_t end_code = 0;
    const std::vector<std::string> lines = read_all("big.txt", end_code);
    ASSERT_EQ(lines.size(), 2u);
    // EXPECT_TRUE on == keeps a failure from printing the 10 MiB line.
    EXPECT_TRUE(lines[0] == big);
    EXPECT_EQ(lines[1], "end");
}

// A full-size table of short lines: every line back, in order, quickly.
TEST_F(Files, ManyShortLines) {
    constexpr int LINES = 65893;
    std::string content;
    // Each line, such as "7,-12.345", carries its own index and ends in CR LF, so any loss or
    // reordering shows.
    for (int k = 0; k < LINES; ++k) content += std::to_string(k) + ",-12.345\r\n";
    write_file(dir.file("table.txt"), content);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(table.open("table.txt", FileMode::Input, 1), 0);
    std::string line;
    for (int k = 0; k < LINES; ++k) {
        ASSERT_EQ(table.line_input(1, line), 0);
        ASSERT_EQ(line, std::to_string(k) + ",-12.345");
    }
    EXPECT_EQ(table.line_input(1, line), INPUT_PAST_END);
    const auto took = std::chrono::steady_clock::now() - start;
    // Generous even under the sanitizers; a read per byte would be far slower.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000);
}

TEST_F(Files, OutputCreatesAndWritesCrLf) {
    ASSERT_EQ(table.open("out.txt", FileMode::Output, 2), 0);
    // With false, print leaves the line open and the next print continues it; with true, it adds
    // CR LF. The expected 20 bytes are 11 for "Alpha 1.5\r\n", 2 for the empty line and 7 for
    // "n\0l\tx\r\n".
    EXPECT_EQ(table.print(2, "Alpha", false), 0);
    EXPECT_EQ(table.print(2, " 1.5", true), 0);
    EXPECT_EQ(table.print(2, "", true), 0);
    EXPECT_EQ(table.print(2, std::string("n\0l\tx", 5), true), 0);
    table.close(2);
    EXPECT_EQ(read_file(dir.file("out.txt")), std::string("Alpha 1.5\r\n\r\nn\0l\tx\r\n", 20));
}

TEST_F(Files, OutputTruncatesAnExistingFile) {
    write_file(dir.file("out.txt"), "an older and much longer content\r\n");
    ASSERT_EQ(table.open("out.txt", FileMode::Output, 2), 0);
    // The Output open empties the file at once, before any print.
    EXPECT_EQ(read_file(dir.file("out.txt")), "");
    EXPECT_EQ(table.print(2, "new", true), 0);
    table.close(2);
    EXPECT_EQ(read_file(dir.file("out.txt")), "new\r\n");
}

// Each print is on disk before the next one and before the close.
TEST_F(Files, PrintGoesStraightThrough) {
    ASSERT_EQ(table.open("out.txt", FileMode::Output, 2), 0);
    EXPECT_EQ(table.print(2, "abc", false), 0);
    // The file is read through a separate stream while still open, so the check shows the bytes
    // are already on disk.
    EXPECT_EQ(read_file(dir.file("out.txt")), "abc");
    EXPECT_EQ(table.print(2, "def", true), 0);
    EXPECT_EQ(read_file(dir.file("out.txt")), "abcdef\r\n");
    const std::string large(200000, 'z');
    // A 200000-byte print also arrives whole before the close.
    EXPECT_EQ(table.print(2, large, true), 0);
    EXPECT_EQ(read_file(dir.file("out.txt")), "abcdef\r\n" + large + "\r\n");
    table.close(2);
}

TEST_F(Files, BothSlashesSeparateFolders) {
    ASSERT_EQ(::mkdir((dir.file("sub")).c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir.file("sub/deeper")).c_str(), 0755), 0);
    write_file(dir.file("sub/deeper/t.txt"), "found\n");
    // Slash, backslash and a mix of both all reach the same file.
    for (const char* name : {"sub/deeper/t.txt", "sub\\deeper\\t.txt", "sub\\deeper/t.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(table.open(name, FileMode::Input, 1), 0);
        std::string line;
        EXPECT_EQ(table.line_input(1, line), 0);
        EXPECT_EQ(line, "found");
        table.close(1);
    }
    ASSERT_EQ(table.open("sub\\out.txt", FileMode::Output, 2), 0);
    table.close(2);
    EXPECT_TRUE(file_exists(dir.file("sub/out.txt")));
}

TEST_F(Files, AbsoluteNamesIgnoreTheBaseFolder) {
    write_file(dir.file("abs.txt"), "here\n");
    FileTable other;
    other.set_base_folder("/nonexistent-folder-for-the-test");
    ASSERT_EQ(other.open(dir.file("abs.txt"), FileMode::Input, 1), 0);
    std::string line;
    EXPECT_EQ(other.line_input(1, line), 0);
    EXPECT_EQ(line, "here");
    // The absolute name works even though the base folder does not exist, while a relative name
    // under that base gives PATH_NOT_FOUND. Number 3 is used because number 1 is still open.
    EXPECT_EQ(other.open("abs.txt", FileMode::Input, 3), PATH_NOT_FOUND);
}

TEST_F(Files, EmptyBaseFolderMeansTheWorkingDirectory) {
    write_file(dir.file("cwd.txt"), "cwd\n");
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    // chdir changes the working directory of the whole process. The results are kept in variables
    // and checked only after the old directory is restored at 839.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    FileTable here;
    here.set_base_folder("");
    const int32_t code = here.open("cwd.txt", FileMode::Input, 1);
    std::string line;
    const int32_t read = here.line_input(1, line);
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(line, "cwd");
}

TEST_F(Files, NumbersAndModes) {
    write_file(dir.file("in.txt"), "line\n");
    // File numbers must be positive.
    EXPECT_EQ(table.open("in.txt", FileMode::Input, 0), BAD_FILE_NAME_OR_NUMBER);
    EXPECT_EQ(table.open("in.txt", FileMode::Input, -1), BAD_FILE_NAME_OR_NUMBER);
    ASSERT_EQ(table.open("in.txt", FileMode::Input, 1), 0);
    // A number in use gives FILE_ALREADY_OPEN whatever the name or mode, and the refused Output
    // open creates nothing.
    EXPECT_EQ(table.open("in.txt", FileMode::Input, 1), FILE_ALREADY_OPEN);
    EXPECT_EQ(table.open("other.txt", FileMode::Output, 1), FILE_ALREADY_OPEN);
    EXPECT_FALSE(file_exists(dir.file("other.txt")));
    ASSERT_EQ(table.open("out.txt", FileMode::Output, 2), 0);

    std::string line = "kept";
    EXPECT_EQ(table.line_input(3, line), BAD_FILE_NAME_OR_NUMBER);
    EXPECT_EQ(table.line_input(0, line), BAD_FILE_NAME_OR_NUMBER);
    // Reading from an Output number gives PATH_FILE_ACCESS, and none of these refusals touches the
    // line.
    EXPECT_EQ(table.line_input(2, line), PATH_FILE_ACCESS);
    EXPECT_EQ(line, "kept");
    EXPECT_EQ(table.print(3, "x", true), BAD_FILE_NAME_OR_NUMBER);
    EXPECT_EQ(table.print(0, "x", true), BAD_FILE_NAME_OR_NUMBER);
    // Printing to an Input number gives BAD_FILE_MODE.
    EXPECT_EQ(table.print(1, "x", true), BAD_FILE_MODE);
    EXPECT_EQ(table.print(-2, "x", true), 0);   // a negative number does nothing at all
    // None of the refused prints reached out.txt.
    EXPECT_EQ(read_file(dir.file("out.txt")), "");

    // The file already open still reads from where it was.
    EXPECT_EQ(table.line_input(1, line), 0);
    EXPECT_EQ(line, "line");

    table.close(7);   // a free number: nothing happens
    table.close(1);
    EXPECT_EQ(table.line_input(1, line), BAD_FILE_NAME_OR_NUMBER);
    // Opening again reads from the beginning of the file.
    ASSERT_EQ(table.open("in.txt", FileMode::Input, 1), 0);   // read again from the start
    EXPECT_EQ(table.line_input(1, line), 0);
    EXPECT_EQ(line, "line");
    // close_all frees every number, the input on 1 and the output on 2 alike.
    table.close_all();
    EXPECT_EQ(table.line_input(1, line), BAD_FILE_NAME_OR_NUMBER);
    EXPECT_EQ(table.print(2, "x", true), BAD_FILE_NAME_OR_NUMBER);
}

TEST_F(Files, FailedOpenLeavesTheNumberFree) {
    write_file(dir.file("in.txt"), "ok\n");
    // The failed open does not take number 1, so the next open on 1 succeeds.
    EXPECT_EQ(table.open("missing.txt", FileMode::Input, 1), FILE_NOT_FOUND);
    EXPECT_EQ(table.open("in.txt", FileMode::Input, 1), 0);
}

TEST_F(Files, OpenFailuresGiveTheHostCodes) {
    write_file(dir.file("plain.txt"), "x\n");
    ASSERT_EQ(::mkdir((dir.file("folder")).c_str(), 0755), 0);
    const std::string long_name(300, 'n');
    struct Case {
        std::string name;
        FileMode mode;
        int32_t code;
    };
    // A missing folder, a file used as a folder and a 300-character name all give PATH_NOT_FOUND.
    // A folder opened as a file gives PERMISSION_DENIED. "$HOME" and "~" are taken literally.
    const std::vector<Case> cases = {
        {"missing.txt", FileMode::Input, FILE_NOT_FOUND},
        {"no-folder/x.txt", FileMode::Input, PATH_NOT_FOUND},
        {"no-folder/x.txt", FileMode::Output, PATH_NOT_FOUND},
        {"no-folder\\deeper\\x.txt", FileMode::Output, PATH_NOT_FOUND},
        {"plain.txt/x.txt", FileMode::Input, PATH_NOT_FOUND},    // a file used as a folder
        {"plain.txt/x.txt", FileMode::Output, PATH_NOT_FOUND},
        {long_name, FileMode::Input, PATH_NOT_FOUND},
        {long_name + ".txt", FileMode::Output, PATH_NOT_FOUND},
        {"folder", FileMode::Input, PERMISSION_DENIED},
        {"folder", FileMode::Output, PERMISSION_DENIED},
        {"folder/", FileMode::Input, PERMISSION_DENIED},
        {"$HOME", FileMode::Input, FILE_NOT_FOUND},               // no shell expansion
        {"~/x.txt", FileMode::Input, PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        EXPECT_EQ(table.open(c.name, c.mode, 1), c.code);
        // Closing after each case frees number 1 whether the open succeeded or not; closing a free
        // number does nothing.
        table.close(1);
    }
    // Only plain.txt and folder remain, so no failed Output open created a file.
    EXPECT_EQ(entries_in(dir.path()), 2u);
}

// Names the host's file system would never accept: refused before any file exists.
TEST_F(Files, RefusedNamesCreateNothing) {
    // The refused names: the empty name, the characters < > " | ? *, a TAB, and a NUL inside the
    // name, which needs the three-byte string constructor.
    std::vector<std::string> names = {"", "a<b", "a>b", "a\"b", "a|b", "a?b", "a*b", "*.txt", "x\t.txt",
                                      std::string("a\0b", 3)};
    // Adds one name for each control code from 1 to 31.
    for (int c = 1; c < 32; ++c) names.push_back("bad" + std::string(1, static_cast<char>(c)) + ".txt");
    // A file named "a" exists so that a name cut short at its NUL or refused character ("a\0b",
    // "a<b") would reach a real file. The check at the end shows that it was left untouched.
    write_file(dir.file("a"), "a file whose name is a prefix\n");
    for (const std::string& name : names) {
        for (const FileMode mode : {FileMode::Output, FileMode::Input}) {
            EXPECT_EQ(table.open(name, mode, 2), FILE_NOT_FOUND) << name.size();
            // The refused open leaves number 2 free in both modes.
            EXPECT_EQ(table.print(2, "x", true), BAD_FILE_NAME_OR_NUMBER);
        }
    }
    EXPECT_EQ(entries_in(dir.path()), 1u);
    EXPECT_EQ(read_file(dir.file("a")), "a file whose name is a prefix\n");
}

TEST_F(Files, FullDiskOnWrite) {
    FileTable dev;
    // /dev/full opens for writing, but every write to it fails for lack of space, which FileTable
    // reports as PATH_FILE_ACCESS. An empty print with a line end still writes CR LF and fails,
    // while an empty print without one writes nothing and succeeds.
    ASSERT_EQ(dev.open("/dev/full", FileMode::Output, 2), 0);
    EXPECT_EQ(dev.print(2, "abc", false), PATH_FILE_ACCESS);
    EXPECT_EQ(dev.print(2, "", true), PATH_FILE_ACCESS);
    EXPECT_EQ(dev.print(2, "", false), 0);   // nothing to write
}

// A first byte the system refuses to give: the memory file of a process has
// nothing mapped at offset 0.
TEST_F(Files, FirstByteThatCannotBeRead) {
    FileTable dev;
    // Here the Input open itself fails, with PATH_FILE_ACCESS, and number 1 stays free.
    EXPECT_EQ(dev.open("/proc/self/mem", FileMode::Input, 1), PATH_FILE_ACCESS);
    std::string line = "kept";
    EXPECT_EQ(dev.line_input(1, line), BAD_FILE_NAME_OR_NUMBER);
    EXPECT_EQ(line, "kept");
}

// Devices and fifos are not files to read lines from: /dev/zero would give one
// endless line, a fifo without a writer could wait for ever.
TEST_F(Files, InputOnlyFromPlainFiles) {
    // The fifo has no writer, yet the Input open returns FILE_NOT_FOUND instead of waiting.
    ASSERT_EQ(::mkfifo((dir.file("fifo")).c_str(), 0600), 0);
    EXPECT_EQ(table.open("fifo", FileMode::Input, 1), FILE_NOT_FOUND);
    FileTable dev;
    EXPECT_EQ(dev.open("/dev/zero", FileMode::Input, 1), FILE_NOT_FOUND);
    EXPECT_EQ(dev.open("/dev/null", FileMode::Input, 1), FILE_NOT_FOUND);
    // Writing to a device is fine.
    ASSERT_EQ(dev.open("/dev/null", FileMode::Output, 2), 0);
    EXPECT_EQ(dev.print(2, "gone", true), 0);
}

// Runs `open` in a child as the unprivileged user (root passes every
// permission check) and returns its code through the exit status.
int32_t open_as_nobody(const std::string& path, FileMode mode) {
    // The child runs the open and ends with _exit. The parent only waits for it, so the parent's
    // own process is never switched.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups and gid are dropped before the uid, because once the uid is nobody the process
        // can no longer change them. Exit status 201 marks a failed switch.
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) _exit(201);
        FileTable t;
        // The exit status carries the open's result code, which works because every code here fits
        // in 0..255.
        _exit(static_cast<int>(t.open(path, mode, 1)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Files, PermissionDenied) {
    // 0755 lets nobody pass through the folder and read readable.txt, but not create files in it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    write_file(dir.file("secret.txt"), "secret\n");
    write_file(dir.file("readable.txt"), "open\n");
    write_file(dir.file("readonly.txt"), "keep\n");
    ASSERT_EQ(::chmod((dir.file("secret.txt")).c_str(), 0000), 0);
    ASSERT_EQ(::chmod((dir.file("readable.txt")).c_str(), 0644), 0);
    ASSERT_EQ(::chmod((dir.file("readonly.txt")).c_str(), 0444), 0);
    // Root passes every permission check, so as root the opens run in a child as nobody; otherwise
    // they run in this process.
    if (::geteuid() == 0) {
        // The child can reach the folder at all: a readable file opens.
        ASSERT_EQ(open_as_nobody(dir.file("readable.txt"), FileMode::Input), 0);
        EXPECT_EQ(open_as_nobody(dir.file("secret.txt"), FileMode::Input), PERMISSION_DENIED);
        EXPECT_EQ(open_as_nobody(dir.file("readonly.txt"), FileMode::Output), PERMISSION_DENIED);
        // Creating a new file in a folder that nobody cannot write to is also PERMISSION_DENIED.
        EXPECT_EQ(open_as_nobody(dir.file("new.txt"), FileMode::Output), PERMISSION_DENIED);
    } else {
        // This probe detects a user who can read a file with mode 0000 anyway, and skips the test
        // for such a user.
        const int fd = ::open((dir.file("secret.txt")).c_str(), O_RDONLY);
        if (fd >= 0) {
            ::close(fd);
            GTEST_SKIP() << "this user reads a file without permissions";
        }
        EXPECT_EQ(table.open("secret.txt", FileMode::Input, 1), PERMISSION_DENIED);
        EXPECT_EQ(table.open("readonly.txt", FileMode::Output, 1), PERMISSION_DENIED);
    }
    EXPECT_FALSE(file_exists(dir.file("new.txt")));
    ::chmod((dir.file("readonly.txt")).c_str(), 0644);
    // The content is unchanged, so the refused Output open did not truncate readonly.txt.
    EXPECT_EQ(read_file(dir.file("readonly.txt")), "keep\n");
}


// ---- names with letters from 128 up --------------------------------------------------

// The UTF-8 form of a Latin-1 byte, spelled out here rather than taken from the host.
std::string utf8_of(unsigned char latin1) {
    // A byte from 128 up becomes 110xxxxx holding its top two bits, then 10xxxxxx holding its low
    // six: 0xE9 gives 0xC3 0xA9.
    return {static_cast<char>(0xC0 | (latin1 >> 6)), static_cast<char>(0x80 | (latin1 & 0x3F))};
}

// Every byte from 128 up: the name on disk holds its UTF-8 form, and the typed
// name opens that file again.
TEST_F(Files, LatinOneLettersOfANameAreUtf8OnDisk) {
    // One name for each byte value from 128 to 255: 128 files in all.
    for (int b = 128; b <= 255; ++b) {
        const auto c = static_cast<unsigned char>(b);
        const std::string typed = "n" + std::string(1, static_cast<char>(c)) + " x.txt";
        SCOPED_TRACE(b);
        ASSERT_EQ(table.open(typed, FileMode::Output, 2), 0);
        EXPECT_EQ(table.print(2, typed, true), 0);
        table.close(2);
        const std::string on_disk = "n" + utf8_of(c) + " x.txt";
        // Only the name is converted; the text printed into the file keeps its Latin-1 bytes.
        EXPECT_EQ(read_file(dir.file(on_disk)), typed + "\r\n");
        int32_t end_code = 0;
        EXPECT_EQ(read_all(typed, end_code), std::vector<std::string>{typed});
    }
    EXPECT_EQ(entries_in(dir.path()), 128u) << "one file per byte, none under its Latin-1 name";
}

struct TypedNameCase {
    std::string typed;
    FileMode mode;
    int32_t code;
};

// A table saved by any program here under a UTF-8 name, and results saved into
// folders with accents: the typed Latin-1 letters find them. The base folder,
// which comes from the system, is used as it is.
TEST_F(Files, TypedAccentsReachUtf8Names) {
    const std::string folder = dir.file("my antennas/proj\xc3\xa9t");
    std::filesystem::create_directories(folder);
    write_file(folder + "/yagi \xc3\xa9 432.txt", "gain\r\n");
    // The folder path is typed into a name below, where bytes from 128 up would be read as
    // Latin-1, so the temporary folder must be all ASCII.
    for (const char ch : dir.path()) ASSERT_LT(static_cast<unsigned char>(ch), 128) << "typed below as it stands";
    FileTable accented;
    accented.set_base_folder(folder);
    // 127 typed é become 254 bytes on disk and fit; 128 become 256 bytes and exceed the usual
    // 255-byte name limit, giving PATH_NOT_FOUND. The leading backslash plus the path without its
    // first slash forms an absolute name. The ".." case goes up from the accented folder and back
    // into it.
    const std::vector<TypedNameCase> cases = {
        {"yagi \xe9 432.txt", FileMode::Input, 0},
        {"yagi \xc3\xa9 432.txt", FileMode::Input, FILE_NOT_FOUND},  // bytes from 128 up are Latin-1 letters
        {"r\xe9sultat \xe9.txt", FileMode::Output, 0},
        {"\\" + dir.path().substr(1) + "\\my antennas\\proj\xe9t\\from the root.txt", FileMode::Output, 0},
        {"..\\proj\xe9t\\up and down.txt", FileMode::Output, 0},
        // Two bytes on disk for each typed letter: the system's limit comes sooner.
        {std::string(127, '\xe9'), FileMode::Output, 0},
        {std::string(128, '\xe9'), FileMode::Output, PATH_NOT_FOUND},
        {"no f\xf6lder\\x.txt", FileMode::Output, PATH_NOT_FOUND},
        {"\xe9t\xe9?.txt", FileMode::Output, FILE_NOT_FOUND},  // the refused characters stay refused
    };
    for (const TypedNameCase& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 60));
        EXPECT_EQ(accented.open(c.typed, c.mode, 1), c.code);
        accented.close(1);
    }
    for (const std::string name : {"yagi \xc3\xa9 432.txt", "r\xc3\xa9sultat \xc3\xa9.txt", "from the root.txt",
                                   "up and down.txt"})
        EXPECT_TRUE(file_exists(folder + "/" + name)) << name;
    std::string e127;
    for (int k = 0; k < 127; ++k) e127 += "\xc3\xa9";
    EXPECT_TRUE(file_exists(folder + "/" + e127));
    // Five names remain: the table, the two saved results, the file of 127 é and the one from the
    // root.
    EXPECT_EQ(entries_in(folder), 5u);
    // "my antennas" still holds only its one accented folder; no Latin-1 sibling was created.
    EXPECT_EQ(entries_in(dir.file("my antennas")), 1u);
}

// ---- a results file that someone else is writing ------------------------------------

// Holds the file's lock through a descriptor of its own, as another copy of the
// program writing it would.
struct Holder {
    // fd is -1 whenever no lock is held.
    int fd = -1;
    explicit Holder(const std::string& path) {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // LOCK_NB makes a lock that is already taken fail at once, leaving fd at -1. The check at
        // 1141 relies on this to see that FileTable holds the lock.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) release();
    }
    ~Holder() { release(); }
    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

using Clock = std::chrono::steady_clock;
long long ms_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST_F(Files, AFileLockedBeyondTheWaitIsDeniedAndStaysAsItWas) {
    const std::string theirs = "another writer's content\r\n";
    write_file(dir.file("out.txt"), theirs);
    Holder other(dir.file("out.txt"));
    ASSERT_GE(other.fd, 0);
    const auto start = Clock::now();
    // The Output open waits about two seconds for the lock and then gives PERMISSION_DENIED, hence
    // the bounds of 1900 and 4000 ms.
    EXPECT_EQ(table.open("out.txt", FileMode::Output, 2), PERMISSION_DENIED);
    const long long waited = ms_since(start);
    EXPECT_GE(waited, 1900);
    EXPECT_LT(waited, 4000);
    // The wait never truncated the other writer's file.
    EXPECT_EQ(read_file(dir.file("out.txt")), theirs);
    EXPECT_EQ(table.print(2, "x", true), BAD_FILE_NAME_OR_NUMBER) << "the number stays free";
    // Reading is no writing: a table that someone holds opens at once.
    ASSERT_EQ(table.open("out.txt", FileMode::Input, 1), 0);
    // The Input open takes no lock wait, so it finishes well within a second.
    EXPECT_LT(ms_since(start), waited + 1000);
}

// The holder lets go within the wait: the file opens then, and only then is it
// emptied; what this writer writes is kept from the next one the same way.
TEST_F(Files, TheNextWriterWaitsItsTurnAndTheFileIsEmptiedOnlyThen) {
    const std::string theirs = "another writer's content\r\n";
    write_file(dir.file("out.txt"), theirs);
    // The thread releases the lock through this pointer while the main thread is blocked in open.
    auto other = std::make_unique<Holder>(dir.file("out.txt"));
    ASSERT_GE(other->fd, 0);
    std::string seen_while_waiting;
    std::thread let_go([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Read before the release, this shows the waiting open had not emptied the file yet.
        seen_while_waiting = read_file(dir.file("out.txt"));
        other->release();
    });
    const auto start = Clock::now();
    const int32_t code = table.open("out.txt", FileMode::Output, 2);
    const long long waited = ms_since(start);
    let_go.join();
    ASSERT_EQ(code, 0);
    EXPECT_GE(waited, 400);
    EXPECT_LT(waited, 1500);
    EXPECT_EQ(seen_while_waiting, theirs);
    // The file is emptied only once the lock is obtained.
    EXPECT_EQ(read_file(dir.file("out.txt")), "");
    EXPECT_EQ(table.print(2, "mine", true), 0);

    Holder next(dir.file("out.txt"));
    // While FileTable holds the file open for output, a nonblocking lock attempt fails.
    EXPECT_LT(next.fd, 0) << "the file stays locked while it is open for output";
    table.close(2);
    Holder after(dir.file("out.txt"));
    EXPECT_GE(after.fd, 0) << "the close lets it go";
    EXPECT_EQ(read_file(dir.file("out.txt")), "mine\r\n");
}

// The process is ending: the wait gives up at once, touches nothing and keeps no number.
TEST_F(Files, TheWaitGivesUpWhenTheProcessIsEnding) {
    const std::string theirs = "another writer's content\r\n";
    write_file(dir.file("out.txt"), theirs);
    Holder other(dir.file("out.txt"));
    ASSERT_GE(other.fd, 0);
    std::atomic<bool> ending{false};
    // The open checks this flag during its wait and returns host::GAVE_UP as soon as the flag is
    // set.
    table.set_give_up_flag(&ending);
    std::thread close_request([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ending = true;
    });
    const auto start = Clock::now();
    const int32_t code = table.open("out.txt", FileMode::Output, 2);
    const long long waited = ms_since(start);
    close_request.join();
    EXPECT_EQ(code, host::GAVE_UP);
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 1000) << "the whole wait would be 2000 ms";
    EXPECT_EQ(read_file(dir.file("out.txt")), theirs);
    // Giving up leaves number 2 free.
    EXPECT_EQ(table.print(2, "x", true), BAD_FILE_NAME_OR_NUMBER);
}

// A pipe and a device are written as before, without a lock: a lock that someone
// holds on the pipe does not keep the program out.
TEST_F(Files, PipesAndDevicesAreWrittenWithoutALock) {
    ASSERT_EQ(::mkfifo(dir.file("pipe.txt").c_str(), 0600), 0);
    // A nonblocking read-only open of a fifo returns at once. It also gives FileTable's write open
    // a reader, so that open does not block either.
    const int reader = ::open(dir.file("pipe.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // This lock on the pipe does not delay the Output open, which must finish within 500 ms.
    ASSERT_EQ(::flock(reader, LOCK_EX), 0);
    const auto start = Clock::now();
    ASSERT_EQ(table.open("pipe.txt", FileMode::Output, 2), 0);
    EXPECT_LT(ms_since(start), 500);
    EXPECT_EQ(table.print(2, "through", true), 0);
    char got[16] = {};
    // Nine bytes: "through" is 7, plus CR LF.
    EXPECT_EQ(::read(reader, got, sizeof got), 9);
    EXPECT_EQ(std::string(got, 9), "through\r\n");
    table.close(2);
    ::close(reader);

    FileTable dev;
    ASSERT_EQ(dev.open("/dev/null", FileMode::Output, 2), 0);
    EXPECT_EQ(dev.print(2, "gone", true), 0);
}

}  // namespace
