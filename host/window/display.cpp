// Kept apart from the window's code: Xlib's header defines names (None, Window)
// that clash with ordinary C++ names.
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "host/window/window.h"

namespace host::window {

bool display_available(std::string& reason) {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        const char* name = std::getenv("DISPLAY");
        reason = std::string("cannot open the X display") +
                 (name != nullptr && *name != '\0' ? std::string(" \"") + name + "\"" : " (DISPLAY is not set)");
        return false;
    }
    XCloseDisplay(d);
    return true;
}

}  // namespace host::window
