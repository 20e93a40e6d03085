// The sample table the build leaves beside the program: the calculator reads it as the
// 9-element 432 MHz Yagi it models, and the generator never overwrites a file nor
// leaves a half-made one.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calculator/integration.h"
#include "tests/support/dialogue_steps.h"
#include "tests/support/headless.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double PI = 3.14159265358979323846;
constexpr int HEADER_LINES = 9;
constexpr int BLOCK_LINES = 3 + 361;
constexpr size_t TABLE_LINES = HEADER_LINES + 181 * BLOCK_LINES;  // 65,893
const std::string NAME = SAMPLE_TABLE_NAME;

struct Outcome {
    int status = -1;
    std::string err;
};

Outcome generate(const std::string& path) {
    Outcome o;
    int fds[2];
    if (::pipe(fds) != 0) return o;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string program = SAMPLE_TABLE_PATH;
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) o.err.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int raw = 0;
    if (spawned == 0 && ::waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) o.status = WEXITSTATUS(raw);
    return o;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- the generated table ---------------------------------------------------------------

class GeneratedSample : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<support::TempFolder>("sample_table_test");
        outcome_ = generate(folder_->file(NAME));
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

        const Outcome o = generate(path);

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

    const Outcome o = generate(path);

    EXPECT_EQ(o.status, 1);
    const std::string head = "orvane_sample_table: cannot make " + path + ": ";
    EXPECT_EQ(o.err.rfind(head, 0), 0u) << o.err;
    ASSERT_GT(o.err.size(), head.size() + 1) << "a reason: " << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.back(), '\n') << o.err;
    EXPECT_TRUE(names_in(folder.path()).empty());
}

}  // namespace
