// Kept apart from the window's code: Xlib's header defines names (None, Window)
// that clash with ordinary C++ names.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/window/shutdown.h"
#include "host/window/window.h"

namespace host::window {

namespace {

// Xlib's own handler ends the process through exit(), which runs the destructors
// of objects that the program's threads are still using.
int lost_display(Display* d) {
    const char* name = d != nullptr ? DisplayString(d) : nullptr;
    std::fprintf(stderr, "orvane_lite: the connection to the X display \"%s\" is lost\n", name != nullptr ? name : "");
    quick_exit_process(1);
}

}  // namespace

DisplayConnection::~DisplayConnection() { close(); }

bool DisplayConnection::open(std::string& reason) {
    close();
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        const char* name = std::getenv("DISPLAY");
        reason = std::string("cannot open the X display") +
                 (name != nullptr && *name != '\0' ? std::string(" \"") + name + "\"" : " (DISPLAY is not set)");
        return false;
    }
    display_ = d;
    return true;
}

void DisplayConnection::close() {
    if (display_ == nullptr) return;
    XCloseDisplay(static_cast<Display*>(display_));
    display_ = nullptr;
}

void end_process_when_display_lost() { XSetIOErrorHandler(lost_display); }

}  // namespace host::window
