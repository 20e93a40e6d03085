// The sample table the build leaves beside the program: the calculator reads it as the
// 9-element 432 MHz Yagi it models, and the generator never overwrites a file nor
// leaves a half-made one, whatever ends it and whatever file system it writes on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "calculator/integration.h"
#include "tests/support/child_process.h"
#include "tests/support/dialogue_steps.h"
#include "tests/support/headless.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr double PI = 3.14159265358979323846;
constexpr int HEADER_LINES = 9;
constexpr int BLOCK_LINES = 3 + 361;
constexpr size_t TABLE_LINES = HEADER_LINES + 181 * BLOCK_LINES;  // 65,893
const std::string NAME = SAMPLE_TABLE_NAME;
const std::string GENERATOR = SAMPLE_TABLE_PATH;

using Environment = std::map<std::string, std::string>;

// The quirks of fs_quirks.c, preloaded by its bare name from its own folder: LD_PRELOAD
// splits at blanks and colons, LD_LIBRARY_PATH only at colons and semicolons.
Environment with_quirks(Environment quirks) {
    const fs::path library = FS_QUIRKS_LIBRARY;
    std::string search = library.parent_path().string();
    if (const char* before = std::getenv("LD_LIBRARY_PATH"); before != nullptr && *before != '\0') {
        search += std::string(":") + before;
    }
    quirks["LD_PRELOAD"] = library.filename().string();
    quirks["LD_LIBRARY_PATH"] = search;
    return quirks;
}

// The generator (or another program) at work, its standard error in a file of its
// own outside the folder it writes in.
class Started {
public:
    Started(const std::vector<std::string>& args, const Environment& env,
            std::optional<support::ChildOptions::Limit> limit = {}) {
        support::ChildOptions options;
        options.stderr_path = err_folder_.file("stderr.txt");
        options.limit = limit;
        child_.start(args, env, options);
    }
    pid_t pid() const { return child_.pid(); }
    bool ended() { return !child_.running(); }
    void wait() { child_.wait(); }
    // The exit code, or -1 when a signal or nothing ended it.
    int exit_code() {
        const int code = child_.wait_exit(0);
        return code >= 0 && code < 128 ? code : -1;
    }
    int signal() {
        const int code = child_.wait_exit(0);
        return code > 128 ? code - 128 : 0;
    }
    std::string err() const { return support::read_file(err_folder_.file("stderr.txt")); }

private:
    support::TempFolder err_folder_{"sample_table_test_err"};
    support::Child child_;
};

struct Outcome {
    int status = -1;
    std::string err;
};

Outcome run_generator(const std::string& path, const Environment& env = {},
                      std::optional<support::ChildOptions::Limit> limit = {}) {
    Started run({GENERATOR, path}, env, limit);
    run.wait();
    return {run.exit_code(), run.err()};
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The program holds a file in `folder` open, named or not yet (/proc shows a file
// made with O_TMPFILE as "<folder>/#<inode> (deleted)").
bool writes_in(pid_t pid, const std::string& folder) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        if (!ec && target.compare(0, folder.size() + 1, folder + "/") == 0) return true;
    }
    return false;
}

// What a run left in its folder: nothing, the whole table, or something else.
std::string left_behind(const std::string& folder, const std::string& whole) {
    const std::vector<std::string> names = names_in(folder);
    if (names.empty()) return "nothing";
    if (names == std::vector<std::string>{NAME} && support::read_file(folder + "/" + NAME) == whole) {
        return "the whole table";
    }
    std::string found;
    for (const std::string& n : names) {
        found += (found.empty() ? "" : ", ") + n + " (" + std::to_string(fs::file_size(folder + "/" + n)) + " bytes)";
    }
    return found;
}

// The file systems a user's build folder may be on, played on the test machine's.
struct FileSystem {
    const char* what;
    Environment quirks;
};
const FileSystem FILE_SYSTEMS[] = {
    {"files without a name and hard links (ext4, tmpfs)", {}},
    {"hard links but no files without a name (NFS)", {{"ORVANE_FS_NO_TMPFILE", "1"}}},
    {"files without a name but no hard links", {{"ORVANE_FS_NO_LINKS", "1"}}},
    {"neither (vfat, exFAT)", {{"ORVANE_FS_NO_TMPFILE", "1"}, {"ORVANE_FS_NO_LINKS", "1"}}},
};

// ---- the generated table ---------------------------------------------------------------

class GeneratedSample : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<support::TempFolder>("sample_table_test");
        outcome_ = run_generator(folder_->file(NAME));
        bytes_ = support::read_file(folder_->file(NAME));
        size_t start = 0;
        for (size_t end; (end = bytes_.find("\r\n", start)) != std::string::npos; start = end + 2) {
            lines_.push_back(bytes_.substr(start, end - start));
        }
        tail_ = bytes_.substr(start);
    }
    static void TearDownTestSuite() {
        lines_.clear();
        folder_.reset();
    }
    void SetUp() override {
        ASSERT_EQ(outcome_.status, 0) << outcome_.err;
        ASSERT_EQ(outcome_.err, "");
    }

    static const std::string& data_line(int azimuth, int elevation) {
        return lines_.at(static_cast<size_t>(HEADER_LINES + (elevation + 90) * BLOCK_LINES + 3 + azimuth));
    }
    static std::string total_field(int azimuth, int elevation) { return data_line(azimuth, elevation).substr(25, 10); }

    static std::unique_ptr<support::TempFolder> folder_;
    static Outcome outcome_;
    static std::string bytes_;
    static std::vector<std::string> lines_;
    static std::string tail_;  // after the last CR LF
};

std::unique_ptr<support::TempFolder> GeneratedSample::folder_;
Outcome GeneratedSample::outcome_;
std::string GeneratedSample::bytes_;
std::vector<std::string> GeneratedSample::lines_;
std::string GeneratedSample::tail_;

TEST_F(GeneratedSample, LaidOutAsTheReaderTakesIt) {
    EXPECT_EQ(tail_, "") << "the last line ends in CR LF too";
    ASSERT_EQ(lines_.size(), TABLE_LINES);
    for (size_t i = 0; i < lines_.size(); ++i) {
        ASSERT_EQ(lines_[i].find_first_of("\r\n"), std::string::npos) << "a bare CR or LF in line " << i + 1;
    }
    for (int elevation = -90; elevation <= 90; ++elevation) {
        for (int azimuth = 0; azimuth <= 360; ++azimuth) {
            const std::string& line = data_line(azimuth, elevation);
            ASSERT_GE(line.size(), 35u) << line;
            ASSERT_EQ(std::atoi(line.substr(0, 3).c_str()), azimuth) << line;
            const std::string field = total_field(azimuth, elevation);
            char* end = nullptr;
            std::strtod(field.c_str(), &end);
            ASSERT_EQ(end, field.c_str() + field.size()) << "gain field \"" << field << "\"";
            ASSERT_EQ(field[7], '.') << "two decimals, right-aligned: \"" << field << "\"";
        }
        // Azimuth 0 and 360 are one direction.
        EXPECT_EQ(data_line(0, elevation).substr(3), data_line(360, elevation).substr(3)) << "elevation " << elevation;
    }
    // At a pole every azimuth is the same direction: one total gain.
    for (int pole : {-90, 90}) {
        for (int azimuth = 1; azimuth <= 360; ++azimuth) {
            ASSERT_EQ(total_field(azimuth, pole), total_field(0, pole)) << "azimuth " << azimuth << " elevation " << pole;
        }
    }
}

TEST_F(GeneratedSample, ReadByTheCalculatorAsA432MHzYagi) {
    support::HeadlessRun run(folder_->path());
    ASSERT_TRUE(support::run_to_menu(run, "50", "290", NAME, 60000)) << run.screen_text();
    ASSERT_EQ(run.row_trimmed(1), " Alpha is antenna tilting angle in degrees.") << run.screen_text();
    const calc::RunData& d = run.calculator().data();

    // Nine elements on a boom of about two wavelengths: 12.5 to 14 dBi, along the boom.
    EXPECT_GE(d.max_gain, 12.5f);
    EXPECT_LE(d.max_gain, 14.0f);
    EXPECT_EQ(d.max_gain_phi, 0);
    EXPECT_EQ(d.max_gain_theta, 90);

    // Gains that integrate to 4 pi times an efficiency of 0.97; the 1-degree trapezoid
    // and the 0.01 dB rounding move the average far less than 0.01.
    EXPECT_GE(d.average.avg_gain, 0.96);
    EXPECT_LE(d.average.avg_gain, 0.98);

    const auto gain = [&](int azimuth, int elevation) {
        return d.far_field[static_cast<size_t>(calc::grid_index(azimuth, 90 - elevation))];
    };
    // A Yagi's reflector leaves a real back lobe, 18 to 25 dB down.
    const double front_to_back = gain(0, 0) - gain(180, 0);
    EXPECT_GE(front_to_back, 18.0);
    EXPECT_LE(front_to_back, 25.0);

    // 30 degrees off the boom in azimuth and in elevation the array adds up alike; only
    // the horizontal dipole tells them apart, narrowing the horizontal (E-plane) beam
    // by its factor cos(pi/2 sin 30) / cos 30. Each gain is rounded to 0.005.
    const double dipole_db = 20 * std::log10(std::cos(PI / 2 * 0.5) / std::cos(PI / 6));
    EXPECT_NEAR(gain(30, 0) - gain(0, 30), dipole_db, 0.0101);

    // Horizontal polarisation: on the boom the field is all H, and V is a null.
    const std::string& beam = data_line(0, 0);
    EXPECT_EQ(beam.substr(3, 11), "    -999.99") << beam;
    EXPECT_EQ(std::strtod(beam.substr(14, 11).c_str(), nullptr), std::strtod(total_field(0, 0).c_str(), nullptr))
        << beam;
}

// ---- the file at the name belongs to the user ------------------------------------------

struct Snapshot {
    mode_t type = 0;
    int64_t mtime_ns = 0;
    std::string content;  // the bytes of a file, the target of a link
};

Snapshot snapshot(const std::string& path) {
    struct stat st {};
    Snapshot s;
    if (::lstat(path.c_str(), &st) != 0) return s;
    s.type = st.st_mode & S_IFMT;
    s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (S_ISLNK(st.st_mode)) {
        s.content = fs::read_symlink(path).string();
    } else {
        s.content = support::read_file(path);
    }
    return s;
}

TEST(SampleTableGenerator, LeavesWhateverIsAtTheNameAlone) {
    struct Case {
        const char* what;
        bool link;
    };
    for (const Case c : {Case{"a file the user edited", false}, Case{"a link leading nowhere", true}}) {
        SCOPED_TRACE(c.what);
        support::TempFolder folder("sample_table_test");
        const std::string path = folder.file(NAME);
        if (c.link) {
            ASSERT_EQ(::symlink("moved away.txt", path.c_str()), 0);
        } else {
            ASSERT_TRUE(folder.write(NAME, "my own edits"));
        }
        // A time long past, so that any write would show in the time stamp.
        const timeval past[2] = {{981173106, 123456}, {981173106, 123456}};
        ASSERT_EQ(::lutimes(path.c_str(), past), 0);
        const Snapshot before = snapshot(path);
        const std::vector<std::string> names = names_in(folder.path());

        const Outcome o = run_generator(path);

        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        const Snapshot after = snapshot(path);
        EXPECT_EQ(after.type, before.type);
        EXPECT_EQ(after.content, before.content);
        EXPECT_EQ(after.mtime_ns, before.mtime_ns);
        EXPECT_EQ(names_in(folder.path()), names) << "nothing made beside it";
    }
}

TEST(SampleTableGenerator, MissingFolderIsReportedAndNothingIsLeft) {
    support::TempFolder folder("sample_table_test");
    const std::string path = folder.file("no such folder/" + NAME);

    const Outcome o = run_generator(path);

    EXPECT_EQ(o.status, 1);
    const std::string head = "orvane_sample_table: cannot make " + path + ": ";
    EXPECT_EQ(o.err.rfind(head, 0), 0u) << o.err;
    ASSERT_GT(o.err.size(), head.size() + 1) << "a reason: " << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.back(), '\n') << o.err;
    EXPECT_TRUE(names_in(folder.path()).empty());
}

// ---- whatever the file system, whatever ends the run -----------------------------------

// The folder names of users: blanks and accented letters.
constexpr const char* FOLDER_NAME = "my antennas/projét";

struct Generation {
    std::unique_ptr<support::TempFolder> parent = std::make_unique<support::TempFolder>("sample_table_test");
    std::string folder;
    std::unique_ptr<Started> child;

    explicit Generation(const Environment& env, std::optional<support::ChildOptions::Limit> limit = {}) {
        folder = fs::canonical(parent->path()).string() + "/" + FOLDER_NAME;
        fs::create_directories(folder);
        child = std::make_unique<Started>(std::vector<std::string>{GENERATOR, path()}, env, limit);
    }
    std::string path() const { return folder + "/" + NAME; }
};

TEST(SampleTableGenerator, MadeWholeWhereFilesCannotBeLinked) {
    // The quirks are in effect: an ordinary program is refused its hard link.
    {
        support::TempFolder folder("sample_table_test");
        ASSERT_TRUE(folder.write("a", ""));
        Started ln({"/bin/ln", folder.file("a"), folder.file("b")}, with_quirks({{"ORVANE_FS_NO_LINKS", "1"}}));
        ln.wait();
        EXPECT_EQ(ln.exit_code(), 1);
        EXPECT_NE(ln.err().find(std::strerror(EPERM)), std::string::npos) << ln.err();
    }

    std::vector<std::unique_ptr<Generation>> runs;  // side by side: each takes a while to compute
    for (const FileSystem& file_system : FILE_SYSTEMS) {
        runs.push_back(std::make_unique<Generation>(with_quirks(file_system.quirks)));
    }
    for (auto& run : runs) run->child->wait();

    const Generation& ordinary = *runs.front();
    ASSERT_EQ(ordinary.child->exit_code(), 0) << ordinary.child->err();
    const std::string whole = support::read_file(ordinary.path());
    ASSERT_GT(whole.size(), 3000000u);
    struct stat made {};
    ASSERT_EQ(::stat(ordinary.path().c_str(), &made), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(made.st_mode & 07777, 0666 & ~mask) << "an ordinary file of the user's, as the umask has it";

    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(FILE_SYSTEMS[i].what);
        const Generation& run = *runs[i];
        EXPECT_EQ(run.child->exit_code(), 0);
        EXPECT_EQ(run.child->err(), "");
        EXPECT_EQ(left_behind(run.folder, whole), "the whole table");
        struct stat st {};
        ASSERT_EQ(::stat(run.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, made.st_mode & 07777);
    }
}

// Someone else makes the file while the table is computed: theirs stays, whichever
// way the table was to get its name, and nothing of this run is left beside it.
TEST(SampleTableGenerator, FileMadeMeanwhileByAnotherStays) {
    const std::string theirs = "made by another program\n";
    std::vector<std::unique_ptr<Generation>> runs;
    for (const FileSystem& file_system : FILE_SYSTEMS) {
        Environment quirks = file_system.quirks;
        quirks["ORVANE_FS_RIVAL"] = theirs;
        runs.push_back(std::make_unique<Generation>(with_quirks(quirks)));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(FILE_SYSTEMS[i].what);
        Generation& run = *runs[i];
        run.child->wait();
        EXPECT_EQ(run.child->exit_code(), 0);
        EXPECT_EQ(run.child->err(), "");
        EXPECT_EQ(names_in(run.folder), std::vector<std::string>{NAME});
        EXPECT_EQ(support::read_file(run.path()), theirs);
    }
}

// Where the table is linked from a named temporary file, a temporary that cannot be
// removed is told but does not fail the build: the table is made.
TEST(SampleTableGenerator, TemporaryThatCannotBeRemovedIsAWarning) {
    Generation run(with_quirks({{"ORVANE_FS_NO_TMPFILE", "1"}, {"ORVANE_FS_NO_UNLINK", "1"}}));
    run.child->wait();

    EXPECT_EQ(run.child->exit_code(), 0);
    std::vector<std::string> names = names_in(run.folder);
    ASSERT_EQ(names.size(), 2u);
    ASSERT_EQ(names[0], NAME);
    const std::string temp = names[1];
    EXPECT_EQ(temp.rfind(NAME + ".", 0), 0u) << temp;
    EXPECT_EQ(run.child->err(), "orvane_sample_table: warning: cannot remove " + run.folder + "/" + temp + ": " +
                                    std::strerror(EBUSY) + "\n");
    // The table is whole, and is the temporary under its own name.
    const std::string table = support::read_file(run.path());
    EXPECT_EQ(static_cast<size_t>(std::count(table.begin(), table.end(), '\n')), TABLE_LINES);
    EXPECT_TRUE(fs::equivalent(run.path(), run.folder + "/" + temp));
}

// A third of the table fits: the disk fills up, or the user's file-size limit is
// reached, whichever way the file system has the table made.
TEST(SampleTableGenerator, FailedWriteIsReportedAndNothingIsLeft) {
    struct Failure {
        const char* what;
        Environment quirk;
        std::optional<support::ChildOptions::Limit> limit;
        int error;
    };
    const Failure failures[] = {
        {"a full disk", {{"ORVANE_FS_SPACE", "1000000"}}, {}, ENOSPC},
        {"a file-size limit", {}, support::ChildOptions::Limit{RLIMIT_FSIZE, 1000000}, EFBIG},
    };
    std::vector<std::pair<std::string, std::unique_ptr<Generation>>> runs;
    std::vector<int> errors;
    for (const Failure& failure : failures) {
        for (const FileSystem& file_system : FILE_SYSTEMS) {
            Environment quirks = file_system.quirks;
            quirks.insert(failure.quirk.begin(), failure.quirk.end());
            runs.emplace_back(std::string(failure.what) + " on " + file_system.what,
                              std::make_unique<Generation>(with_quirks(quirks), failure.limit));
            errors.push_back(failure.error);
        }
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].first);
        Generation& run = *runs[i].second;
        run.child->wait();
        EXPECT_EQ(run.child->exit_code(), 1);
        EXPECT_EQ(run.child->err(),
                  "orvane_sample_table: cannot make " + run.path() + ": " + std::strerror(errors[i]) + "\n");
        EXPECT_EQ(left_behind(run.folder, ""), "nothing");
    }
}

TEST(SampleTableGenerator, OutOfMemoryIsReportedAndNothingIsLeft) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime needs far more than the table";
#endif
    support::TempFolder folder("sample_table_test");
    const std::string path = folder.file(NAME);
    // Room to start, not for the table's 3.2 MB.
    const Outcome o = run_generator(path, {}, support::ChildOptions::Limit{RLIMIT_DATA, 1 << 20});

    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "orvane_sample_table: cannot make " + path + ": " + std::strerror(ENOMEM) + "\n");
    EXPECT_TRUE(names_in(folder.path()).empty());
}

// The processor time a program has used so far, in seconds; -1 once it is gone.
double processor_seconds(pid_t pid) {
    const std::string stat = support::read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string field;
    long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {  // counted as in proc(5)
        if (i == 14) user = std::atoll(field.c_str());
        if (i == 15) system = std::atoll(field.c_str());
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// SIGTERM at moments spread over a run. While it computes: at fractions of the
// processor time a run takes to get to its first file, which a busy machine does not
// stretch as it stretches the clock. While it writes: at fractions of the time a run
// then writes, counted from when the run holds its first file open; a slow disk
// stretches the writing so that it can be hit at all.
TEST(SampleTableGenerator, EndedByASignalLeavesNothingOrTheWholeTable) {
    const double FRACTIONS[] = {0.0, 0.2, 0.4, 0.6};
    std::string whole;

    for (const FileSystem& file_system : FILE_SYSTEMS) {
        SCOPED_TRACE(file_system.what);
        Environment quirks = file_system.quirks;
        quirks["ORVANE_FS_SLOW"] = "1";
        const Environment env = with_quirks(quirks);

        // A run to its end, for its timeline.
        Generation timed(env);
        std::optional<Clock::time_point> opened;
        double computing = 0;  // processor seconds
        while (!timed.child->ended()) {
            if (!opened) {
                const double used = processor_seconds(timed.child->pid());
                if (writes_in(timed.child->pid(), timed.folder)) {
                    opened = Clock::now();
                    computing = used;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const Seconds writing = Clock::now() - opened.value_or(Clock::now());
        ASSERT_EQ(timed.child->exit_code(), 0) << timed.child->err();
        ASSERT_TRUE(opened) << "the run was not seen writing";
        if (whole.empty()) whole = support::read_file(timed.path());
        ASSERT_EQ(left_behind(timed.folder, whole), "the whole table");

        struct Moment {
            bool writing;
            double fraction;
            std::unique_ptr<Generation> run;
            std::optional<Clock::time_point> opened;
            bool sent = false;
        };
        std::vector<Moment> moments;
        for (bool while_writing : {false, true}) {
            for (double f : FRACTIONS) moments.push_back({while_writing, f, std::make_unique<Generation>(env), {}});
        }
        // All at once: the computing, the longest part, is then waited out once.
        for (bool all_ended = false; !all_ended; std::this_thread::sleep_for(std::chrono::microseconds(200))) {
            all_ended = true;
            for (Moment& m : moments) {
                Started& child = *m.run->child;
                if (child.ended()) continue;
                all_ended = false;
                if (m.sent) continue;
                bool due = false;
                if (!m.writing) {
                    due = processor_seconds(child.pid()) >= computing * m.fraction;
                } else {
                    if (!m.opened && writes_in(child.pid(), m.run->folder)) m.opened = Clock::now();
                    const auto after = std::chrono::duration_cast<Clock::duration>(writing * m.fraction);
                    due = m.opened && Clock::now() >= *m.opened + after;
                }
                if (due) {
                    ::kill(child.pid(), SIGTERM);
                    m.sent = true;
                }
            }
        }

        int ended_by_signal[2] = {0, 0};
        std::string counts;
        for (const Moment& m : moments) {
            char when[32];
            std::snprintf(when, sizeof when, "%s at %.1f", m.writing ? "writing" : "computing", m.fraction);
            SCOPED_TRACE(when);
            Started& child = *m.run->child;
            const std::string left = left_behind(m.run->folder, whole);
            const bool by_signal = child.signal() == SIGTERM;
            ASSERT_TRUE(by_signal || child.exit_code() == 0) << "exit " << child.exit_code() << ": " << child.err();
            EXPECT_EQ(child.err(), "");
            EXPECT_TRUE(left == "nothing" || left == "the whole table") << left;
            if (!m.writing) {
                EXPECT_TRUE(by_signal) << "ended while computing";
                EXPECT_EQ(left, "nothing") << "ended while computing";
            }
            ended_by_signal[m.writing] += by_signal;
            counts += std::string("\n  ") + when + ": " + (by_signal ? "ended by SIGTERM" : "ran to its end") +
                      ", left " + left;
        }
        EXPECT_GE(ended_by_signal[1], 1) << "a run was still writing when signalled" << counts;
        std::cout << file_system.what << " (computing " << computing << " s of processor time, writing "
                  << writing.count() << " s):" << counts << "\n";
    }
}

}  // namespace
