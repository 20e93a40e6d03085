#pragma once
// The real program in a window of its own under a private Xvfb, driven as a user
// drives it: started from a private copy in a folder of the test's, keys typed
// through xdotool, the screen read back from pictures of the window.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/window/screen_font.h"
#include "screen_reader.h"
#include "tests/support/temp_folder.h"
#include "x_session.h"

namespace wintest {

inline const std::string START_TITLE = "Orvane_lite v1.56: G/T computed with noise sphere rotation";
inline const std::string SKY_PROMPT = " Enter   Sky Temperature (K)? ";

// The screen font the program draws with, loaded once.
const host::window::Font& font();

using Screen = std::vector<ReadCell>;

class RealProgram : public ::testing::Test {
protected:
    // The program takes relative names from its own folder, so every run uses a copy
    // of it in a folder of the test's, `folder_name` inside the test's temporary
    // folder: nothing a run saves can land beside the built program, where a user's
    // own files may be.
    explicit RealProgram(const std::string& folder_name = "program");

    support::TempFolder dir{"orvane_e2e"};
    const std::string program_folder;
    const std::string program_file;
    Xvfb xvfb;
    std::unique_ptr<XClient> x;
    Child program;
    unsigned long window = 0;

    void SetUp() override;

    std::map<std::string, std::string> environment(const std::string& alsoft_conf = "");
    void start(const std::string& alsoft_conf = "");
    std::string stderr_text();

    Screen screen();
    // Polls the window until `ready` holds for what it shows.
    Screen wait_for(const std::function<bool(const Screen&)>& ready,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
    static std::function<bool(const Screen&)> row_starts(int row, const std::string& text);

    void type(const std::string& text);
    void key(const std::string& name);

    // Answers the two temperatures and the table's name, each once its prompt shows.
    void answer_first_prompts(const std::string& t_sky, const std::string& t_earth, const std::string& table);
};

}  // namespace wintest
