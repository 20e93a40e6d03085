// gt_dump on generated tables, checked against hand calculations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/table_writer.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// One alpha line of the dump: the angle and its five values. An alpha of -1 marks a row that was
// never filled.
struct Row {
    int alpha = -1;
    double sky = 0, earth = 0, t_pattern = 0, t_total = 0, g_over_t = 0;
};

// status stays -1 when the tool did not start or was ended by a signal; values holds the named
// lines, and rows holds the alpha lines in output order.
struct Dump {
    int status = -1;
    std::string out, err;
    std::map<std::string, double> values;
    std::vector<Row> rows;
};

// Each test gets its own temporary folder, which holds the generated tables and the captured
// output files.
class GtDump : public ::testing::Test {
protected:
    // A failed write is recorded as a non-fatal failure, but the path is returned anyway, so the
    // run that follows reports its own error.
    std::string table(const support::GainFunction& gain, const support::TableOptions& o = {},
                      const std::string& name = "table.txt") {
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(support::write_far_field_table(path, gain, o));
        return path;
    }

    // Runs gt_dump from `cwd` (the test's folder when empty). No shell in between:
    // folder names with blanks or quotes reach it as they are.
    Dump run(const std::string& table_path, const std::string& t_sky, const std::string& t_earth,
             const std::string& cwd = "") {
        Dump d;
        support::ChildOptions options;
        // Both streams go to files in the test folder; each run overwrites them, and they are read
        // back after the child ends.
        options.stdout_path = (dir_ / "stdout.txt").string();
        options.stderr_path = (dir_ / "stderr.txt").string();
        options.folder = cwd.empty() ? dir_.string() : cwd;
        support::Child tool;
        // The arguments go as a list, so a table path with blanks stays one argument.
        if (!tool.start({GT_DUMP_PATH, table_path, t_sky, t_earth}, {}, options)) {
            d.err = "gt_dump did not run: " + tool.error();
            return d;
        }
        const int code = tool.wait();
        d.out = support::read_file(options.stdout_path);
        d.err = support::read_file(options.stderr_path);
        // Codes of 128 and above are read as a signal number plus 128. status then stays -1, so
        // expect_complete fails with the signal named in err.
        if (code < 128) d.status = code;
        else d.err += "\ngt_dump ended by signal " + std::to_string(code - 128);
        std::istringstream lines(d.out);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            // A line whose first word starts with a digit is an alpha row, and any other line is a
            // name and value pair. strtod reads C's %a hexadecimal form exactly, so the values
            // come back bit for bit.
            if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0]))) {
                Row r;
                r.alpha = std::stoi(first);
                std::string v[5];
                for (auto& s : v) words >> s;
                r.sky = std::strtod(v[0].c_str(), nullptr);
                r.earth = std::strtod(v[1].c_str(), nullptr);
                r.t_pattern = std::strtod(v[2].c_str(), nullptr);
                r.t_total = std::strtod(v[3].c_str(), nullptr);
                r.g_over_t = std::strtod(v[4].c_str(), nullptr);
                d.rows.push_back(r);
            } else {
                std::string value;
                words >> value;
                d.values[first] = std::strtod(value.c_str(), nullptr);
            }
        }
        return d;
    }

    // The ASSERTs return only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well. Rows must be exactly 91, numbered 0..90 in order.
    static void expect_complete(const Dump& d) {
        ASSERT_EQ(d.status, 0) << d.err;
        for (const char* name : {"max_gain", "max_gain_phi", "max_gain_theta", "sky_zones", "earth_zones", "avg_gain",
                                 "avg_gain_dbi", "t_loss"}) {
            ASSERT_EQ(d.values.count(name), 1u) << name << "\n" << d.out;
        }
        ASSERT_EQ(d.rows.size(), 91u);
        for (int a = 0; a <= 90; ++a) ASSERT_EQ(d.rows[static_cast<size_t>(a)].alpha, a);
    }

    // folder_ is declared before dir_, so it is constructed first and dir_ can take its path.
    support::TempFolder folder_{"gt_dump_test"};
    const fs::path dir_ = folder_.path();
};

// The hand values are computed in long double, which keeps their own rounding far below the
// tolerances used.
constexpr long double PI_D = 3.141592653589793L;  // the double pi, widened
// One degree in radians, the step of the table grid.
const long double H = PI_D / 180;                 // one degree
// An isotropic 0 dBi hemisphere on the 1-degree grid: 2 pi (h/2) cot(h/2).
const long double HEMISPHERE = 2 * PI_D * (H / 2) / std::tan(H / 2);

// A 0 dBi gain is 1 in linear terms. With 50 K and 290 K and equal sky and earth weights,
// t_pattern is (50 + 290) / 2 = 170, and G/T is 0 - 10 log10(170), about -22.30. avg_gain sits a
// hair under 1 because of the grid factor (h/2) cot(h/2).
TEST_F(GtDump, IsotropicZeroDbi) {
    const Dump d = run(table(support::constant_gain(0.0)), "50", "290");
    ASSERT_NO_FATAL_FAILURE(expect_complete(d));
    EXPECT_EQ(d.values.at("max_gain"), 0.0);
    EXPECT_EQ(d.values.at("max_gain_phi"), 0);
    // With every gain equal, the maximum stays at phi 0 and theta 90.
    EXPECT_EQ(d.values.at("max_gain_theta"), 90);  // the horizon rule
    EXPECT_NEAR(d.values.at("sky_zones"), static_cast<double>(HEMISPHERE), 1e-6);
    EXPECT_NEAR(d.values.at("earth_zones"), static_cast<double>(HEMISPHERE), 1e-6);
    EXPECT_NEAR(d.values.at("avg_gain"), static_cast<double>(HEMISPHERE / (2 * PI_D)), 1e-7);
    EXPECT_NEAR(d.values.at("avg_gain"), 0.99997, 5e-6);
    EXPECT_NEAR(d.values.at("avg_gain_dbi"), -0.00011, 5e-6);
    EXPECT_EQ(d.values.at("t_loss"), 0.0);
    for (const Row& r : d.rows) {
        EXPECT_NEAR(r.sky, r.earth, 1e-12) << r.alpha;
        EXPECT_NEAR(r.t_pattern, 170.0, 1e-9) << r.alpha;
        EXPECT_EQ(r.t_total, r.t_pattern) << r.alpha;  // lossless
        EXPECT_NEAR(r.g_over_t, -10 * std::log10(170.0), 1e-9) << r.alpha;
    }
    EXPECT_NEAR(d.rows[0].sky, static_cast<double>(HEMISPHERE), 1e-13);
    // The zone sum and the alpha 0 sky integral agree only to single precision, so both are
    // rounded to float before they are compared.
    EXPECT_EQ(static_cast<float>(d.rows[0].sky), static_cast<float>(d.values.at("sky_zones")));
}

// 10^-0.3 ≈ 0.50119 times the grid factor gives avg 0.50117. t_loss = (1/0.50117 - 1) * 290 ≈
// 288.64, and t_total = (170 - 290) * 0.50117 + 290 ≈ 229.86. G/T = -3 - 10 log10(229.86) ≈
// -26.615.
TEST_F(GtDump, IsotropicMinusThreeDbi) {
    const Dump d = run(table(support::constant_gain(-3.0)), "50", "290");
    ASSERT_NO_FATAL_FAILURE(expect_complete(d));
    const double avg = static_cast<double>(powl(10, -0.3L) * HEMISPHERE / (2 * PI_D));
    // The expected maximum is the single -3 widened; -3 is exact in both widths.
    EXPECT_EQ(d.values.at("max_gain"), static_cast<double>(-3.0f));
    EXPECT_EQ(d.values.at("max_gain_theta"), 90);
    EXPECT_NEAR(d.values.at("avg_gain"), avg, 1e-7);
    EXPECT_NEAR(d.values.at("avg_gain"), 0.50117, 5e-6);
    EXPECT_NEAR(d.values.at("avg_gain_dbi"), -3.00011, 5e-6);
    EXPECT_NEAR(d.values.at("t_loss"), (1 / avg - 1) * 290, 1e-4);
    EXPECT_NEAR(d.values.at("t_loss"), 288.64, 5e-3);
    for (const Row& r : d.rows) {
        EXPECT_NEAR(r.t_pattern, 170.0, 1e-9) << r.alpha;
        EXPECT_NEAR(r.t_total, 290 - 120 * avg, 1e-5) << r.alpha;
        EXPECT_NEAR(r.t_total, 229.86, 5e-3) << r.alpha;
        EXPECT_NEAR(r.g_over_t, -26.615, 5e-4) << r.alpha;
    }
}

// 0 dBi from the horizon up, -10 dBi below. At alpha 0 the sky is the upper
// hemisphere at 1; the earth is the lower one at 0.1, except its horizon line,
// which is 0 dBi and enters at half weight: 360 steps * h^2 / 2.
TEST_F(GtDump, HalfSpacePatternSplitsInClosedForm) {
    // The gain function returns dB: 0 from the horizon up and -10 below it, which is 1 and 0.1 in
    // linear terms.
    const Dump d = run(table([](int, int el) { return el >= 0 ? 0.0 : -10.0; }), "10", "300");
    ASSERT_NO_FATAL_FAILURE(expect_complete(d));
    const long double up = 1, down = 0.1L;
    const long double horizon = 360 * H * H / 2;
    const long double sky = up * HEMISPHERE;
    // The lower hemisphere at 0.1, with its horizon strip taken out and counted again at weight 1.
    const long double earth = down * (HEMISPHERE - horizon) + up * horizon;
    EXPECT_NEAR(d.rows[0].sky, static_cast<double>(sky), 1e-13);
    EXPECT_NEAR(d.rows[0].earth, static_cast<double>(earth), 1e-13);
    EXPECT_EQ(d.values.at("max_gain"), 0.0);
    EXPECT_EQ(d.values.at("max_gain_phi"), 0);
    EXPECT_EQ(d.values.at("max_gain_theta"), 90);  // first read: the horizon block
    // The average is taken over the whole sphere, 4 pi, because the sky and earth integrals
    // together cover it.
    const long double avg = (sky + earth) / (4 * PI_D);
    EXPECT_NEAR(d.values.at("avg_gain"), static_cast<double>(avg), 1e-7);
    // The typed temperatures are 10 K for the sky and 300 K for the earth, weighted by their
    // integrals.
    const long double t_pattern = (sky * 10 + earth * 300) / (sky + earth);
    EXPECT_NEAR(d.rows[0].t_pattern, static_cast<double>(t_pattern), 1e-9);
    // About (1 + 0.1) / 2: lossy.
    EXPECT_NEAR(d.values.at("t_loss"), static_cast<double>((1 / avg - 1) * 290), 1e-4);
    // t_total mixes the pattern temperature with 290 K by avg: (t_pattern - 290) * avg + 290.
    EXPECT_NEAR(d.rows[0].t_total, static_cast<double>((t_pattern - 290) * avg + 290), 1e-5);
    // Tilting moves the boundary without changing the sphere.
    for (const Row& r : d.rows) {
        // Alpha 90 is left out of the check that sky + earth stays the same.
        if (r.alpha < 90) {
            EXPECT_NEAR(r.sky + r.earth, static_cast<double>(sky + earth), 1e-12) << r.alpha;
        }
    }
    // Front sky grows by -10 dBi strips, rear sky loses 0 dBi strips: the sky falls.
    EXPECT_LT(d.rows[45].sky, d.rows[0].sky);
}

// theta is 90 minus the elevation: 45 gives 45, -1 gives 91 and 0 gives 90. The expected maxima
// are singles, as in the other tests.
TEST_F(GtDump, MaximumAndItsDirection) {
    struct Case {
        const char* name;
        support::GainFunction gain;
        float max_gain;
        int phi, theta;
    };
    // In the last case the maximum is first met at azimuth 180, elevation -5. The equal value on
    // the horizon at azimuth 0 moves theta to 90, while phi stays at 180.
    const Case cases[] = {
        {"single peak", [](int az, int el) { return az == 123 && el == 45 ? 12.34 : 0.0; }, 12.34f, 123, 45},
        // Equal gains: the one read first, the lower elevation, keeps the maximum.
        {"tie in elevation", [](int az, int el) { return az == 200 && (el == -1 || el == 10) ? 12.34 : 0.0; },
         12.34f, 200, 91},
        // Found at azimuth 0, elevation -1; the same value at azimuth 0 on the horizon.
        {"horizon rule", [](int az, int el) { return az == 0 && (el == -1 || el == 0) ? 7.5 : -1.0; }, 7.5f, 0,
         90},
        {"horizon rule keeps phi", [](int az, int el) { return (az == 180 && el == -5) || (az == 0 && el == 0) ? 7.5 : -1.0; },
         7.5f, 180, 90},
    };
    for (const auto& c : cases) {
        const Dump d = run(table(c.gain), "50", "290");
        ASSERT_NO_FATAL_FAILURE(expect_complete(d)) << c.name;
        EXPECT_EQ(d.values.at("max_gain"), static_cast<double>(c.max_gain)) << c.name;
        EXPECT_EQ(d.values.at("max_gain_phi"), c.phi) << c.name;
        EXPECT_EQ(d.values.at("max_gain_theta"), c.theta) << c.name;
    }
}

TEST_F(GtDump, DecimalCommaTableGivesTheSameValues) {
    // 0.0174533 is close to one degree in radians, so the gain varies smoothly with both angles
    // and every table line differs.
    auto gain = [](int az, int el) { return 5 * std::cos(az * 0.0174533) + el / 30.0; };
    support::TableOptions comma;
    comma.decimal_comma = true;
    const Dump with_point = run(table(gain, {}, "point.txt"), "35.5", "270");
    const Dump with_comma = run(table(gain, comma, "comma.txt"), "35.5", "270");
    ASSERT_NO_FATAL_FAILURE(expect_complete(with_point));
    EXPECT_EQ(with_comma.status, 0) << with_comma.err;
    // The whole stdout is compared as text, so every hexadecimal digit of every value must match
    // between the two tables.
    EXPECT_EQ(with_comma.out, with_point.out);
}

TEST_F(GtDump, RelativeTableNameIsTakenFromTheCurrentFolder) {
    const std::string absolute = table(support::constant_gain(2.5), {}, "relative.txt");
    // The child runs in dir_, which is also the default folder, so both runs read the same file,
    // once by its name and once by its full path.
    const Dump by_name = run("relative.txt", "50", "290", dir_.string());
    ASSERT_NO_FATAL_FAILURE(expect_complete(by_name));
    EXPECT_EQ(by_name.out, run(absolute, "50", "290").out);
    EXPECT_EQ(by_name.values.at("max_gain"), 2.5);
}

// Temperatures are read by the line-input rules: "1e2" and "&H64" are both 100. "abc", 10000 (the
// limit itself), -5, "1,5" and "+5" are all refused with status 2 before any output.
TEST_F(GtDump, TemperaturesAsTheLineInputReadsThem) {
    const std::string t = table(support::constant_gain(1.0));
    const Dump equal = run(t, "77.5", "77.5");
    ASSERT_NO_FATAL_FAILURE(expect_complete(equal));
    // With equal sky and earth temperatures, t_pattern equals them whatever the integrals are.
    for (const Row& r : equal.rows) EXPECT_NEAR(r.t_pattern, 77.5, 1e-10) << r.alpha;
    const Dump exponent = run(t, "1e2", "&H64");  // 100 and 100
    ASSERT_NO_FATAL_FAILURE(expect_complete(exponent));
    for (const Row& r : exponent.rows) EXPECT_NEAR(r.t_pattern, 100.0, 1e-10) << r.alpha;
    for (auto [sky, earth] : {std::pair{"abc", "10"}, {"10", "10000"}, {"-5", "10"}, {"10", "1,5"}, {"+5", "10"}}) {
        const Dump bad = run(t, sky, earth);
        EXPECT_EQ(bad.status, 2) << sky << " " << earth;
        EXPECT_TRUE(bad.out.empty());
    }
}

// Every stopped run must exit with status 1, put the expected fragment somewhere in stderr and
// write nothing to stdout, since the output is written only once a run is done.
TEST_F(GtDump, RunsThatStopReportWhy) {
    struct Case {
        const char* name;
        std::string path;
        std::string t_sky;
        const char* expected;
    };
    // Each option set spoils the generated table in one way: a 5-degree azimuth step, a table cut
    // off after 100 or 13 lines, or a replaced last line.
    support::TableOptions five;
    five.azimuth_step = 5;
    support::TableOptions short_table;
    short_table.line_count = 100;
    support::TableOptions thirteen;
    thirteen.line_count = 13;
    support::TableOptions bad_last;
    bad_last.last_line = " 360 shifted";
    const Case cases[] = {
        {"missing", (dir_ / "none.txt").string(), "50", "error 53"},
        {"five degrees", table(support::constant_gain(0), five, "five.txt"), "50", "1 deg. resolution"},
        {"ends in a block", table(support::constant_gain(0), short_table, "short.txt"), "50", "error 62"},
        {"thirteen lines", table(support::constant_gain(0), thirteen, "thirteen.txt"), "50", "label 20"},
        {"last line", table(support::constant_gain(0), bad_last, "last.txt"), "50", "right format"},
        // Lossless and both temperatures 0: no logarithm of T_total.
        {"zero temperatures", table(support::constant_gain(0), {}, "zero.txt"), "0", "error 5"},
    };
    for (const auto& c : cases) {
        // t_earth is 0 only in the zero case, so both temperatures are 0 and t_total is 0 at every
        // alpha. The tool then reports error 5 from its own check; every other case uses 290.
        const Dump d = run(c.path, c.t_sky, c.t_sky == "0" ? "0" : "290");
        EXPECT_EQ(d.status, 1) << c.name << "\n" << d.err;
        EXPECT_NE(d.err.find(c.expected), std::string::npos) << c.name << "\n" << d.err;
        EXPECT_TRUE(d.out.empty()) << c.name;
    }
}

}  // namespace
