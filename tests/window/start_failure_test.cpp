// The real program when the system refuses it a thread: each of its threads in
// turn, refused by a preloaded pthread_create, ends the start with one line of its
// own and exit code 1 (never std::terminate, never a window that shows and stops).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"
#include "x_session.h"

namespace {

const std::string PROGRAM = ORVANE_PROGRAM;
const std::string REFUSE_THREADS = ORVANE_REFUSE_THREADS_LIBRARY;
const std::string START_TITLE = "Orvane_lite v1.56: G/T computed with noise sphere rotation";
const std::string REFUSED = "orvane_lite: cannot start: the system refuses a new thread (Resource temporarily unavailable)\n";

class RefusedThread : public ::testing::Test {
protected:
    support::TempFolder dir{"orvane_refused_thread"};
    wintest::Xvfb xvfb;
    std::unique_ptr<wintest::XClient> x;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(xvfb.start(error)) << error;
        x = std::make_unique<wintest::XClient>(xvfb.display());
        ASSERT_TRUE(x->ok());
    }

    // Starts the program with its k-th own thread refused, under the audio configuration.
    void start(wintest::Child& program, const std::string& alsoft_conf, int k) {
        dir.write("alsoft.conf", alsoft_conf);
        const std::map<std::string, std::string> env{
            {"DISPLAY", xvfb.display()},
            {"ALSOFT_CONF", dir.file("alsoft.conf")},
            {"ALSOFT_LOGLEVEL", "0"},
            {"LD_PRELOAD", REFUSE_THREADS},
            {"ORVANE_REFUSE_THREAD", std::to_string(k)},
        };
        ASSERT_TRUE(program.start({PROGRAM}, env, dir.file("stderr.txt")));
    }

    std::string stderr_text() { return support::read_file(dir.file("stderr.txt")); }
};

// With an audio device the program starts three threads: the device's rest between
// beeps, the frame builder and the calculator; without one, no rest. One more than
// it has refuses nothing, and the program runs: so none of them is left out.
TEST_F(RefusedThread, EachThreadOfTheProgramEndsTheStartWithOneLineAndExitCodeOne) {
    struct Case {
        std::string audio;
        std::string alsoft_conf;
        int threads;
        std::string said_before;  // what the program says before it needs a thread
    };
    const Case cases[] = {
        {"a device", "[general]\ndrivers = null\n", 3, ""},
        {"no device", "[general]\ndrivers = no-such\n", 2,
         "orvane_lite: no audio output device could be opened; the beep will be silent\n"},
    };
    for (const Case& c : cases) {
        for (int k = 1; k <= c.threads; ++k) {
            SCOPED_TRACE(c.audio + ", thread " + std::to_string(k) + " refused");
            wintest::Child program;
            start(program, c.alsoft_conf, k);
            EXPECT_EQ(program.wait_exit(5000), 1);
            EXPECT_EQ(stderr_text(), c.said_before + REFUSED);
        }
        SCOPED_TRACE(c.audio + ", every thread granted");
        wintest::Child program;
        start(program, c.alsoft_conf, c.threads + 1);
        // The title is the calculator's first word: its thread got past the window's gate.
        const unsigned long window = x->find_window(START_TITLE, 10000);
        ASSERT_NE(window, 0u) << "stderr: " << stderr_text();
        ASSERT_TRUE(x->send_close(window));
        EXPECT_EQ(program.wait_exit(5000), 0);
        EXPECT_EQ(stderr_text(), c.said_before);
    }
}

}  // namespace
