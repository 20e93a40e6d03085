// The real program's start when the system is short of something. Threads refused
// by a preloaded pthread_create, the program's own or every thread from some point
// on, the graphics driver's and the sound library's included: the start ends with
// one line of the program's own and exit code 1, or the program runs; it never
// hangs, never ends in std::terminate. And an X server that resets when its last
// client leaves never refuses the program its display.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;

const std::string PROGRAM = ORVANE_PROGRAM;
// The loader splits LD_PRELOAD at blanks: the library goes in by its bare name, and
// its folder, whatever it holds, into LD_LIBRARY_PATH (split at colons only).
const std::string REFUSE_THREADS_FOLDER = ORVANE_REFUSE_THREADS_FOLDER;
const std::string REFUSE_THREADS_NAME = ORVANE_REFUSE_THREADS_NAME;
const std::string START_TITLE = "Orvane_lite v1.56: G/T computed with noise sphere rotation";
const std::string UNTITLED = "Untitled";
const std::string REFUSED = "orvane_lite: cannot start: the system refuses a new thread (Resource temporarily unavailable)\n";
const std::string NO_AUDIO = "orvane_lite: no audio output device could be opened; the beep will be silent\n";
const std::string FIRST_FRAME_OVERDUE =
    "orvane_lite: cannot start: the graphics driver did not draw the window's first frame within 20 s "
    "(the system may be short of threads)\n";

struct Audio {
    std::string name;
    std::string alsoft_conf;
};
const Audio WITH_DEVICE{"a device", "[general]\ndrivers = null\n"};
const Audio WITHOUT_DEVICE{"no device", "[general]\ndrivers = no-such\n"};

std::string library_path() {
    const char* theirs = std::getenv("LD_LIBRARY_PATH");
    return REFUSE_THREADS_FOLDER + (theirs != nullptr && *theirs != '\0' ? ":" + std::string(theirs) : "");
}

class RefusedThread : public ::testing::Test {
protected:
    support::TempFolder dir{"orvane refused thread é"};
    wintest::Xvfb xvfb;
    std::unique_ptr<wintest::XClient> x;

    void SetUp() override {
        // The driver's number of threads is the program's choice unless the user made one;
        // these tests are about the program's.
        unsetenv("LP_NUM_THREADS");
        std::string error;
        ASSERT_TRUE(xvfb.start(error)) << error;
        x = std::make_unique<wintest::XClient>(xvfb.display());
        ASSERT_TRUE(x->ok());
    }

    // Starts the program under the audio configuration with `refusal` (the variables
    // of refuse_threads.c) and what else `more` sets.
    void start(wintest::Child& program, const Audio& audio, const std::map<std::string, std::string>& refusal,
               const std::map<std::string, std::string>& more = {}) {
        ASSERT_TRUE(dir.write("alsoft.conf", audio.alsoft_conf));
        std::map<std::string, std::string> env{
            {"DISPLAY", xvfb.display()},
            {"ALSOFT_CONF", dir.file("alsoft.conf")},
            {"ALSOFT_LOGLEVEL", "0"},
            {"LD_PRELOAD", REFUSE_THREADS_NAME},
            {"LD_LIBRARY_PATH", library_path()},
        };
        env.insert(refusal.begin(), refusal.end());
        for (const auto& [k, v] : more) env[k] = v;
        ASSERT_TRUE(program.start({PROGRAM}, env, dir.file("stderr.txt"))) << program.error();
    }

    std::string stderr_text() { return support::read_file(dir.file("stderr.txt")); }

    // Ends a program that runs through its close button. False, with the program
    // killed, when it neither ends by itself within `wait_ms` nor answers the close.
    bool closes(wintest::Child& program, int wait_ms, int& code) {
        code = program.wait_exit(wait_ms);
        if (code != -1) return true;
        unsigned long window = x->find_window(START_TITLE, 1000);
        if (window == 0) window = x->find_window(UNTITLED, 100);
        if (window != 0 && x->send_close(window)) code = program.wait_exit(3000);
        if (code != -1) return true;
        program.kill_now();
        return false;
    }
};

// With an audio device the program starts three threads: the device's rest between
// beeps, the frame builder and the calculator; without one, no rest. One more than
// it has refuses nothing, and the program runs: so none of them is left out.
TEST_F(RefusedThread, EachThreadOfTheProgramEndsTheStartWithOneLineAndExitCodeOne) {
    struct Case {
        Audio audio;
        int threads;
        std::string said_before;  // what the program says before it needs a thread
    };
    const Case cases[] = {
        {WITH_DEVICE, 3, ""},
        {WITHOUT_DEVICE, 2, NO_AUDIO},
    };
    for (const Case& c : cases) {
        for (int k = 1; k <= c.threads; ++k) {
            SCOPED_TRACE(c.audio.name + ", thread " + std::to_string(k) + " refused");
            wintest::Child program;
            start(program, c.audio, {{"ORVANE_REFUSE_THREAD", std::to_string(k)}});
            EXPECT_EQ(program.wait_exit(5000), 1);
            EXPECT_EQ(stderr_text(), c.said_before + REFUSED);
        }
        SCOPED_TRACE(c.audio.name + ", every thread granted");
        wintest::Child program;
        start(program, c.audio, {{"ORVANE_REFUSE_THREAD", std::to_string(c.threads + 1)}});
        // The title is the calculator's first word: its thread got past the window's gate.
        const unsigned long window = x->find_window(START_TITLE, 10000);
        ASSERT_NE(window, 0u) << "stderr: " << stderr_text();
        ASSERT_TRUE(x->send_close(window));
        EXPECT_EQ(program.wait_exit(5000), 0);
        EXPECT_EQ(stderr_text(), c.said_before);
    }
}

// What the counting run of refuse_threads.c wrote: one line per thread asked for,
// in order, "own" for the program's and "other" for a library's.
std::vector<std::string> thread_log(const std::string& path) {
    std::istringstream lines(support::read_file(path));
    std::vector<std::string> kinds;
    int n = 0;
    std::string kind;
    while (lines >> n >> kind) kinds.push_back(kind);
    return kinds;
}

// A limit of processes refuses every thread from some point on, whoever asks. The
// graphics driver could not say so, and llvmpipe waited for ever at the first frame
// for a rasterizer thread it had been refused. Every point is tried, up to the
// number of threads that the program and its libraries start.
TEST_F(RefusedThread, EveryThreadFromSomePointOnRefusedEndsTheStartOrTheProgramRuns) {
    for (const Audio& audio : {WITH_DEVICE, WITHOUT_DEVICE}) {
        SCOPED_TRACE(audio.name);
        const std::string log = dir.file("threads.txt");
        std::remove(log.c_str());
        int code = -1;
        {
            wintest::Child program;
            start(program, audio, {{"ORVANE_THREAD_COUNT", log}});
            ASSERT_NE(x->find_window(START_TITLE, 10000), 0u) << "stderr: " << stderr_text();
            ASSERT_TRUE(closes(program, 0, code)) << "stderr: " << stderr_text();
            EXPECT_EQ(code, 0);
        }
        const std::vector<std::string> kinds = thread_log(log);
        ASSERT_FALSE(kinds.empty()) << "the preloaded " << REFUSE_THREADS_NAME << " did not run: " << stderr_text();
        const int threads = static_cast<int>(kinds.size());
        std::string order;
        for (const auto& kind : kinds) order += " " + kind;
        std::printf("%s: %d threads asked for:%s\n", audio.name.c_str(), threads, order.c_str());
        const int first_own = static_cast<int>(std::find(kinds.begin(), kinds.end(), "own") - kinds.begin()) + 1;
        const int last_own = static_cast<int>(kinds.rend() - std::find(kinds.rbegin(), kinds.rend(), "own"));
        ASSERT_LE(first_own, threads) << "none of the threads is the program's own";
        // The window and the sound come first: a system short of threads refuses the program's.
        EXPECT_EQ(threads - last_own, 0) << "a library starts a thread after the program's";
        EXPECT_EQ(last_own - first_own + 1, std::count(kinds.begin(), kinds.end(), "own"))
            << "a library starts a thread between the program's";

        for (int k = 1; k <= threads + 1; ++k) {
            SCOPED_TRACE("every thread from the " + std::to_string(k) + "th of " + std::to_string(threads) +
                         " on refused");
            wintest::Child program;
            start(program, audio, {{"ORVANE_REFUSE_FROM", std::to_string(k)}});
            ASSERT_TRUE(closes(program, k <= last_own ? 5000 : 0, code))
                << "neither ended nor answered its close button; stderr: " << stderr_text();
            const std::string said = stderr_text();
            if (k <= last_own) {
                EXPECT_EQ(code, 1);
                // The sound library's refused thread only silences the beep.
                EXPECT_TRUE(said == REFUSED || said == NO_AUDIO + REFUSED) << said;
            } else {
                EXPECT_EQ(code, 0) << said;
            }
        }
    }
}

// A user's own choice of llvmpipe's threads stands, and with it the driver's wait
// for a thread it was refused: a guard ends that start all the same.
TEST_F(RefusedThread, ADriverThatWaitsForItsRefusedThreadEndsTheStartWithinTheGuardsTime) {
    wintest::Child program;
    // The first thread is the driver's first rasterizer thread, the second its second.
    start(program, WITHOUT_DEVICE, {{"ORVANE_REFUSE_FROM", "2"}}, {{"LP_NUM_THREADS", "4"}});
    const auto began = std::chrono::steady_clock::now();
    int code = -1;
    ASSERT_TRUE(closes(program, 30000, code)) << "stderr: " << stderr_text();
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(code, 1);
    EXPECT_EQ(stderr_text(), FIRST_FRAME_OVERDUE);
    EXPECT_GE(took, 19s);
}

// The program on `xvfb`, with the audio device, its stderr in the folder's stderr.txt.
bool start_on(const wintest::Xvfb& xvfb, const support::TempFolder& dir, wintest::Child& program) {
    return dir.write("alsoft.conf", WITH_DEVICE.alsoft_conf) &&
           program.start({PROGRAM},
                         {{"DISPLAY", xvfb.display()}, {"ALSOFT_CONF", dir.file("alsoft.conf")}, {"ALSOFT_LOGLEVEL", "0"}},
                         dir.file("stderr.txt"));
}

// A display that goes away under the running program ends it with a line of its
// own and exit code 1. Xlib's own ending ran exit() under the feet of the
// program's threads, which went on talking to the display meanwhile.
TEST(LostDisplay, EndsTheProgramWithOneLineAndExitCodeOne) {
    support::TempFolder dir{"orvane lost display é"};
    wintest::Xvfb xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    wintest::Child program;
    ASSERT_TRUE(start_on(xvfb, dir, program)) << program.error();
    {
        wintest::XClient x(xvfb.display());
        ASSERT_TRUE(x.ok());
        ASSERT_NE(x.find_window(START_TITLE, 10000), 0u) << support::read_file(dir.file("stderr.txt"));
    }
    xvfb.stop();
    EXPECT_EQ(program.wait_exit(5000), 1);
    EXPECT_EQ(support::read_file(dir.file("stderr.txt")),
              "orvane_lite: the connection to the X display \"" + xvfb.display() + "\" is lost\n");
}

// GLUT ends the start when the display cannot give it what it needs, here a
// screen of 256 colours without OpenGL: its one line, through the program's own
// exit, and nothing after it.
TEST(GlutRefusal, EndsTheStartWithGlutsLineAndExitCodeOne) {
    support::TempFolder dir{"orvane glut refusal é"};
    wintest::XvfbOptions eight_bits;
    eight_bits.screen = "800x600x8";
    wintest::Xvfb xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.start(error, eight_bits)) << error;
    wintest::Child program;
    ASSERT_TRUE(start_on(xvfb, dir, program)) << program.error();
    EXPECT_EQ(program.wait_exit(5000), 1);
    EXPECT_EQ(support::read_file(dir.file("stderr.txt")),
              "freeglut (orvane_lite): OpenGL GLX extension not supported by display '" + xvfb.display() + "'\n");
}

// An X server started without -noreset resets when its last client leaves and
// refuses connections for a moment. The program's look for a display was such a
// client, and GLUT's connection came right after it left: about one start in ten
// ended with "failed to open display". The server's own log tells what happens
// without a client of the test's that would keep it from resetting; each start
// gets a fresh server, several at a time.
TEST(BareServer, EveryStartGetsTheDisplay) {
    constexpr int WORKERS = 4;
    constexpr int STARTS_EACH = 30;
    support::TempFolder dir{"orvane bare server é"};
    std::atomic<int> starts{0};
    std::vector<std::string> failures[WORKERS];
    const auto work = [&](int worker) {
        const std::string log = dir.file("xvfb" + std::to_string(worker) + ".log");
        const std::string err = dir.file("stderr" + std::to_string(worker) + ".txt");
        for (int i = 0; i < STARTS_EACH; ++i) {
            wintest::Xvfb xvfb;
            std::string error;
            wintest::XvfbOptions bare;
            bare.noreset = false;
            bare.more_arguments = {"-audit", "2"};
            bare.log_path = log;
            if (!xvfb.start(error, bare)) {
                failures[worker].push_back("server: " + error);
                return;
            }
            wintest::Child program;
            if (!program.start({PROGRAM}, {{"DISPLAY", xvfb.display()}, {"ALSOFT_CONF", "/dev/null"}}, err)) {
                failures[worker].push_back(program.error());
                return;
            }
            ++starts;
            // Past the look for a display and GLUT's own connection, nothing else
            // connects: two connections of the program's and it is through.
            const std::string from_program = "pid=" + std::to_string(program.pid()) + " )";
            const auto end = std::chrono::steady_clock::now() + 10s;
            bool through = false;
            while (!through && program.running() && std::chrono::steady_clock::now() < end) {
                std::istringstream lines(support::read_file(log));
                int connections = 0;
                for (std::string line; std::getline(lines, line);)
                    if (line.find(" connected from ") != std::string::npos && line.find(from_program) != std::string::npos)
                        ++connections;
                through = connections >= 2;
                if (!through) std::this_thread::sleep_for(5ms);
            }
            if (!through) {
                const int code = program.wait_exit(0);
                failures[worker].push_back("exit code " + std::to_string(code) + ": " + support::read_file(err));
            }
            program.kill_now();
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < WORKERS; ++w) workers.emplace_back(work, w);
    for (auto& t : workers) t.join();
    size_t failed = 0;
    for (const auto& f : failures) {
        failed += f.size();
        for (const auto& why : f) ADD_FAILURE() << why;
    }
    EXPECT_EQ(starts.load(), WORKERS * STARTS_EACH);
    EXPECT_EQ(failed, 0u) << "of " << starts.load() << " starts";
}

}  // namespace
