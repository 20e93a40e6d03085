// The program: the host with its clock, sound and message boxes, the calculator
// on its own thread, the housekeeping thread that draws frames, and the window
// on the main thread.
#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <latch>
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
#include "host/window/psf_font.h"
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

// Called from the handler of what a thread's start threw. Threads start before the
// window, so this is the whole story the user gets; the process ends at once,
// because a thread already started may wait at the gate below.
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

// The calculator's first steps clear the screen, name the window and pause: they
// must not begin before there is a window to see them. Static, so that no end of
// main's frame can take it from under a thread that still waits.
std::latch window_shown{1};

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
    const auto font = host::window::load_psf_file(host::window::DEFAULT_FONT_PATH, error);
    if (!font) {
        fail("cannot start without the VGA console font: " + error);
        return 1;
    }
    if (!host::window::display_available(error)) {
        fail(error);
        return 1;
    }

    const std::string folder = program_folder();
    if (folder.empty() || chdir(folder.c_str()) != 0) {
        fail("cannot enter the program's folder " + folder);
        return 1;
    }

    host::RealClock clock;
    // Every thread of the program starts before the window is made: a thread the
    // system refuses is then a line on stderr and exit code 1, not a window that
    // shows and stops.
    host::sound::OpenAlSink sound = open_sound();
    host::window::WindowMessageBoxes boxes;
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

    host::window::FrameExchange frames;
    host::window::Housekeeping housekeeping(host, boxes, *font, frames, shutdown);
    try {
        housekeeping.start();
        std::thread([&host] {
            window_shown.wait();
            run_calculator(host);
        }).detach();
    } catch (...) {
        sound.close();
        cannot_start_thread();
    }

    host::window::Window window(host, boxes, frames);
    window.create(host.snapshot().title);
    window_shown.count_down();
    window.run();
    // The window is gone: from here on nothing touches GLUT. No more frames
    // either (should the exit request already be under way, this waits for it).
    housekeeping.stop();
    shutdown.run();
    return 0;
}
