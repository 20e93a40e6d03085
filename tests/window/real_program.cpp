/*
 * A test fixture that runs a private copy of the program under its own Xvfb server, types into its
 * window with xdotool and reads pictures of the window back as text cells. SetUp copies the
 * binary, starts the server and an X client, and writes a silent audio configuration. start
 * launches the program with an environment built from that configuration and waits for the window
 * with the start title. screen, wait_for and row_starts turn captures into Screens and poll them,
 * while type, key and answer_first_prompts send input. SetUp must run first, and start must
 * succeed before the other calls, because they all use `window`.
 */
#include "real_program.h"

#include <filesystem>
#include <stdexcept>
#include <thread>

namespace wintest {

using namespace std::chrono_literals;

// The function-local static loads the font on the first call only. If loading throws, the static
// stays uninitialised and the next call tries again.
const host::window::Font& font() {
    static const host::window::Font f = [] {
        std::string error;
        auto loaded = host::window::load_screen_font(error);
        if (!loaded) throw std::runtime_error(error);
        return *loaded;
    }();
    return f;
}

// Members are initialised in declaration order, and `dir` is declared before both paths, so it
// exists when `dir.file` is called.
RealProgram::RealProgram(const std::string& folder_name)
    : program_folder(dir.file(folder_name)), program_file(program_folder + "/orvane_lite") {}

void RealProgram::SetUp() {
    std::filesystem::create_directories(program_folder);
    // With default options, copy_file throws if program_file already exists.
    std::filesystem::copy_file(ORVANE_PROGRAM, program_file);
    std::string error;
    // A fatal assertion here ends SetUp, and gtest then skips the test body.
    ASSERT_TRUE(xvfb.start(error)) << error;
    x = std::make_unique<XClient>(xvfb.display());
    ASSERT_TRUE(x->ok());
    // Keep the audio quiet and away from the machine's devices unless a test says otherwise.
    dir.write("alsoft.conf", "[general]\ndrivers = null\n");
}

std::map<std::string, std::string> RealProgram::environment(const std::string& alsoft_conf) {
    std::map<std::string, std::string> env;
    env["DISPLAY"] = xvfb.display();
    // An empty argument selects the null-driver file that SetUp wrote.
    env["ALSOFT_CONF"] = alsoft_conf.empty() ? dir.file("alsoft.conf") : alsoft_conf;
    env["ALSOFT_LOGLEVEL"] = "0";
    return env;
}

void RealProgram::start(const std::string& alsoft_conf) {
    ASSERT_TRUE(program.start({program_file}, environment(alsoft_conf), dir.file("stderr.txt")));
    window = x->find_window(START_TITLE, 10000);
    ASSERT_NE(window, 0u) << "no window titled \"" << START_TITLE << "\"; stderr: " << stderr_text();
}

std::string RealProgram::stderr_text() { return support::read_file(dir.file("stderr.txt")); }

Screen RealProgram::screen() {
    Picture p;
    // A failed capture, or one smaller than 640 by 400 pixels (80 columns of 8 and 25 rows of 16),
    // gives an empty Screen.
    if (!x->capture(window, p) || p.width < 640 || p.height < 400) return {};
    return read_screen(font(), [&](int px, int py) { return p.at(px, py); });
}

Screen RealProgram::wait_for(const std::function<bool(const Screen&)>& ready, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    Screen s;
    while (std::chrono::steady_clock::now() < end) {
        s = screen();
        // Empty screens never reach `ready`, so a predicate need not handle them.
        if (!s.empty() && ready(s)) return s;
        std::this_thread::sleep_for(50ms);
    }
    // The failure is not fatal: the caller carries on with the last screen, which may be empty.
    ADD_FAILURE() << "the screen never got there; it shows:\n" << (s.empty() ? "(nothing)" : screen_dump(s));
    return s;
}

std::function<bool(const Screen&)> RealProgram::row_starts(int row, const std::string& text) {
    // rfind from position 0 is a starts-with test; `row` is 1-based, as in row_text.
    return [=](const Screen& s) { return row_text(s, row).rfind(text, 0) == 0; };
}

void RealProgram::type(const std::string& text) {
    // The "--" keeps a text that begins with '-' from being read as an option; there are 30
    // between keystrokes.
    ASSERT_TRUE(xdotool(xvfb.display(), {"windowfocus", "--sync", std::to_string(window), "type",
                                                  "--delay", "30", "--", text}));
}

void RealProgram::key(const std::string& name) {
    ASSERT_TRUE(xdotool(xvfb.display(), {"windowfocus", "--sync", std::to_string(window), "key", name}));
}

void RealProgram::answer_first_prompts(const std::string& t_sky, const std::string& t_earth, const std::string& table) {
    // A prompt that never shows only adds a failure, and the answer is typed anyway; "\r" is
    // Enter.
    wait_for(row_starts(4, SKY_PROMPT));
    type(t_sky + "\r");
    wait_for(row_starts(5, " Enter Earth Temperature (K)? "));
    type(t_earth + "\r");
    wait_for(row_starts(7, " Enter FFTab's file name"));
    type(table + "\r");
}

}  // namespace wintest
