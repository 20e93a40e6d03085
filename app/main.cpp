// The program: the host with its clock, sound and message boxes, the calculator
// on its own thread, the housekeeping thread that draws frames, and the window
// on the main thread.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "calculator/calculator.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/sound/openal_sink.h"
#include "host/window/housekeeping.h"
#include "host/window/message_boxes.h"
#include "host/window/screen_font.h"
#include "host/window/shutdown.h"
#include "host/window/window.h"

namespace {

void fail(const std::string& why) {
    std::fprintf(stderr, "orvane_lite: %s\n", why.c_str());
}

// The folder that holds the program file; relative file names are taken from it.
std::string program_folder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string p(path, static_cast<size_t>(n));
    const size_t slash = p.rfind('/');
    return slash == 0 ? "/" : p.substr(0, slash);
}

// Called from the handler of what a thread's start threw. The window is there,
// still black; the process ends at once, because a thread already started may be
// at work.
[[noreturn]] void cannot_start_thread() {
    std::string why;
    try {
        throw;
    } catch (const std::system_error& e) {
        why = "the system refuses a new thread (" + e.code().message() + ")";
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    fail("cannot start: " + why);
    host::window::quick_exit_process(1);
}

host::sound::OpenAlSink open_sound() {
    try {
        return host::sound::OpenAlSink();
    } catch (...) {
        cannot_start_thread();
    }
}

// A graphics driver refused a thread of its own may wait for it at the first frame
// for ever (llvmpipe does, when the user has set its number of threads). Nothing of
// the program runs yet, so a signal is the only way out; the limit is far beyond
// what the first frame takes even on a slow, busy machine.
constexpr unsigned FIRST_FRAME_LIMIT_S = 20;

extern "C" void first_frame_overdue(int) {
    static const char line[] =
        "orvane_lite: cannot start: the graphics driver did not draw the window's first frame within 20 s "
        "(the system may be short of threads)\n";
    static_assert(FIRST_FRAME_LIMIT_S == 20, "the line names the limit");
    const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    static_cast<void>(written);  // nothing more can be done about a failed write here
    _exit(1);
}

void guard_first_frame(bool on) {
    struct sigaction action {};
    action.sa_handler = on ? first_frame_overdue : SIG_DFL;
    sigemptyset(&action.sa_mask);
    if (on) {
        sigaction(SIGALRM, &action, nullptr);
        alarm(FIRST_FRAME_LIMIT_S);
    } else {
        alarm(0);
        sigaction(SIGALRM, &action, nullptr);
    }
}

void run_calculator(host::Host& host) {
    pthread_setname_np(pthread_self(), "calculator");
    try {
        try {
            calc::Calculator calculator(host);
            calculator.main_program();
        } catch (const std::bad_alloc&) {
            // Not even the run's data could be had.
            host.raise_error(host::ERR_OUT_OF_MEMORY);
        }
    } catch (const host::ThreadHalted&) {
        // Parked for good: the process ends from the shutdown.
    }
}

}  // namespace

int main() {
    // A results file can be a pipe whose reader goes away: that write must fail
    // with an error the dialogue reports, not end the process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    const auto font = host::window::load_screen_font(error);
    if (!font) {
        fail("cannot start without the VGA console fonts: " + error);
        return 1;
    }
    host::window::DisplayConnection display;
    if (!display.open(error)) {
        fail(error);
        return 1;
    }

    const std::string folder = program_folder();
    if (folder.empty() || chdir(folder.c_str()) != 0) {
        fail("cannot enter the program's folder " + folder);
        return 1;
    }

    // The window, and with it the graphics driver's threads, comes before every
    // thread of the program: on a system short of threads it is then the program's
    // own start that is refused, which ends with a line on stderr and exit code 1.
    // The driver could not report it, and might wait for its thread for ever.
    host::window::FrameExchange frames;
    host::window::WindowMessageBoxes boxes;
    host::window::Window window(boxes, frames);
    guard_first_frame(true);
    window.create(host::window::UNTITLED);
    guard_first_frame(false);
    display.close();

    host::RealClock clock;
    host::sound::OpenAlSink sound = open_sound();
    host::Host host(clock, sound, boxes);
    host.set_program_folder(folder);

    const auto exit_process = [](int code) { host::window::quick_exit_process(code); };
    host::window::Shutdown shutdown(host, boxes, [&sound] { sound.close(); }, exit_process);
    // A critical error ends the process at once, after its box: files and audio closed first.
    host.set_process_exit([&](int code) {
        host.close_all_files();
        sound.close();
        host::window::quick_exit_process(code);
    });

    host::window::Housekeeping housekeeping(host, boxes, *font, frames, shutdown);
    try {
        housekeeping.start();
        std::thread([&host] { run_calculator(host); }).detach();
    } catch (...) {
        sound.close();
        cannot_start_thread();
    }

    window.run(host);
    // The window is gone: from here on nothing touches GLUT. No more frames
    // either (should the exit request already be under way, this waits for it).
    housekeeping.stop();
    shutdown.run();
    return 0;
}
