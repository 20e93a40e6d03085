// Accented letters typed into the real program's window: they reach the file
// system in its own encoding, UTF-8, while the screen and the results file keep
// the typed Latin-1 letters.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "host/window/psf_font.h"
#include "screen_reader.h"
#include "tests/support/expected_results.h"
#include "tests/support/headless.h"
#include "tests/support/table_writer.h"
#include "tests/support/temp_folder.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using wintest::ReadCell;
using Screen = std::vector<ReadCell>;

const std::string START_TITLE = "Orvane_lite v1.56: G/T computed with noise sphere rotation";
const std::string TABLE_PROMPT = " Enter FFTab's file name  _ _ _ .txt? ";
const std::string NAME_PROMPT = " Enter file name for Output? ";

// The same names three ways: as xdotool is given them (UTF-8), as the keys deliver
// them to the program (Latin-1), and on disk (UTF-8, ".txt" added to the results).
const std::string TABLE_TYPED = "yagi \xc3\xa9 432.txt";
const std::string TABLE_KEYS = "yagi \xe9 432.txt";
const std::string TABLE_ON_DISK = "yagi \xc3\xa9 432.txt";
const std::string RESULTS_TYPED = "r\xc3\xa9sultat \xc3\xa9";
const std::string RESULTS_KEYS = "r\xe9sultat \xe9";
const std::string RESULTS_ON_DISK = "r\xc3\xa9sultat \xc3\xa9.txt";

const host::window::Font& font() {
    static const host::window::Font f = [] {
        std::string error;
        auto loaded = host::window::load_psf_file(host::window::DEFAULT_FONT_PATH, error);
        if (!loaded) throw std::runtime_error(error);
        return *loaded;
    }();
    return f;
}

int row_starting(const Screen& s, const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        if (wintest::row_text(s, r).rfind(text, 0) == 0) return r;
    return 0;
}

// A beam that tilts with alpha, so that the rows of the file differ.
double beam(int /*azimuth*/, int elevation) { return elevation > 30 ? 6.0 : -6.0; }

class AccentedNames : public ::testing::Test {
protected:
    // The program's folder has a blank and an accent of its own: the name typed
    // is converted, the folder the system gives is not.
    support::TempFolder dir{"orvane names"};
    const std::string program_folder = dir.file("my antennas/proj\xc3\xa9t");
    const std::string program_file = program_folder + "/orvane_lite";
    wintest::Xvfb xvfb;
    std::unique_ptr<wintest::XClient> x;
    wintest::Child program;
    unsigned long window = 0;

    void SetUp() override {
        std::filesystem::create_directories(program_folder);
        std::filesystem::copy_file(ORVANE_PROGRAM, program_file);
        std::string error;
        ASSERT_TRUE(xvfb.start(error)) << error;
        x = std::make_unique<wintest::XClient>(xvfb.display());
        ASSERT_TRUE(x->ok());
        ASSERT_TRUE(dir.write("alsoft.conf", "[general]\ndrivers = null\n"));
    }

    void start() {
        const std::map<std::string, std::string> env{
            {"DISPLAY", xvfb.display()}, {"ALSOFT_CONF", dir.file("alsoft.conf")}, {"ALSOFT_LOGLEVEL", "0"}};
        ASSERT_TRUE(program.start({program_file}, env, dir.file("stderr.txt")));
        window = x->find_window(START_TITLE, 10000);
        ASSERT_NE(window, 0u) << support::read_file(dir.file("stderr.txt"));
        // Keys of their own for the accent, or xdotool's borrowed key may be read as another.
        ASSERT_TRUE(x->add_keysyms({"eacute"}));
    }

    Screen screen() {
        wintest::Picture p;
        if (!x->capture(window, p) || p.width < 640 || p.height < 400) return {};
        return wintest::read_screen(font(), [&](int px, int py) { return p.at(px, py); });
    }

    Screen wait_for(const std::function<bool(const Screen&)>& ready, std::chrono::milliseconds timeout = 30s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        Screen s;
        while (std::chrono::steady_clock::now() < end) {
            s = screen();
            if (!s.empty() && ready(s)) return s;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "the screen never got there; it shows:\n" << (s.empty() ? "(nothing)" : wintest::screen_dump(s));
        return s;
    }

    Screen wait_for_row(const std::string& text) {
        return wait_for([&](const Screen& s) { return row_starting(s, text) != 0; });
    }

    void type(const std::string& text) {
        ASSERT_TRUE(wintest::xdotool(xvfb.display(), {"windowfocus", "--sync", std::to_string(window), "type",
                                                      "--delay", "30", "--", text}));
    }
    void key(const std::string& name) {
        ASSERT_TRUE(wintest::xdotool(xvfb.display(), {"windowfocus", "--sync", std::to_string(window), "key", name}));
    }

    // Types a name at its prompt and checks, before Enter, that the screen shows the keys' bytes.
    void type_name(const std::string& prompt, const std::string& typed, const std::string& shown) {
        wait_for_row(prompt);
        type(typed);
        const Screen s = wait_for([&](const Screen& cells) {
            const int r = row_starting(cells, prompt);
            return r != 0 && wintest::row_text(cells, r).substr(prompt.size(), shown.size() + 1) == shown + " ";
        });
        const int r = row_starting(s, prompt);
        ASSERT_NE(r, 0);
        EXPECT_EQ(wintest::row_text(s, r).substr(prompt.size(), shown.size()), shown) << wintest::screen_dump(s);
        key("Return");
    }
};

// The same answers given to the calculator over the headless host, from the same
// folder and with the same Latin-1 name of the table: what the file must hold.
calc::RunData computed(const std::string& folder) {
    support::HeadlessRun run(folder);
    run.start();
    EXPECT_TRUE(run.wait_idle());
    for (const std::string line : {"50", "290", TABLE_KEYS.c_str(), "1", "", "N", "N"}) {
        if (line.empty()) run.type(" ");
        else run.type_line(line);
        EXPECT_TRUE(run.wait_idle(120000)) << run.screen_text();
    }
    EXPECT_TRUE(run.ended()) << run.screen_text();
    calc::RunData d = run.calculator().data();
    d.results_file_name = RESULTS_KEYS + ".txt";
    return d;
}

TEST_F(AccentedNames, ATableUnderAUtf8NameOpensAndTheResultsNameIsSavedInUtf8) {
    ASSERT_TRUE(support::write_far_field_table(program_folder + "/" + TABLE_ON_DISK, beam));
    start();
    wait_for_row(" Enter   Sky Temperature (K)? ");
    type("50\r");
    wait_for_row(" Enter Earth Temperature (K)? ");
    type("290\r");
    type_name(TABLE_PROMPT, TABLE_TYPED, TABLE_KEYS);
    wait_for_row(" Alpha is antenna tilting angle in degrees.");
    type("1\r");
    wait_for([](const Screen& s) { return wintest::row_text(s, 25).rfind(" Press any key to continue!", 0) == 0; });
    key("space");
    wait_for_row(" Enter another range of alpha for computation (Y/N)?");
    type("n\r");
    wait_for_row(" Save last alpha choice results (Y/N)?");
    type("y\r");
    type_name(NAME_PROMPT, RESULTS_TYPED, RESULTS_KEYS);
    EXPECT_EQ(program.wait_exit(10000), 0) << support::read_file(dir.file("stderr.txt"));

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(program_folder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"orvane_lite", TABLE_ON_DISK, RESULTS_ON_DISK}));

    const std::string bytes = support::read_file(program_folder + "/" + RESULTS_ON_DISK);
    const std::vector<std::string> lines = support::crlf_lines(bytes);
    ASSERT_GT(lines.size(), 9u) << bytes;
    EXPECT_EQ(lines[1], "This output file name  : " + RESULTS_KEYS + ".txt");
    EXPECT_EQ(lines[8], "FF Table file name     : " + TABLE_KEYS);
    const support::Stamp stamp = support::stamp_of(bytes);
    EXPECT_EQ(bytes, support::expected_results_file(computed(program_folder), stamp.date, stamp.time));
}

}  // namespace
