#pragma once
// The program's window: FreeGLUT with OpenGL 1.x, driven from the main thread
// only. A GLUT timer picks up the newest frame, the title and any message box
// (every draw period while things happen, more slowly while nothing does);
// keys go to the host's keyboard buffer (or to the box); closing the window
// starts the shutdown.
#include <string>

#include "host/host.h"
#include "host/window/draw_pace.h"
#include "host/window/frame.h"
#include "host/window/message_boxes.h"
#include "host/window/shutdown.h"

namespace host::window {

inline constexpr const char* UNTITLED = "Untitled";

// A connection to the X display, opened to learn that there is one, and held until
// GLUT has its own: a server whose only client leaves resets, and for a moment
// refuses the next connection, GLUT's among them.
class DisplayConnection {
public:
    DisplayConnection() = default;
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // False, with a reason for the user, when no X display can be opened.
    bool open(std::string& reason);
    void close();

private:
    void* display_ = nullptr;  // Xlib's Display, whose header stays out of C++ code
};

// From now on, a connection to the X display that breaks ends the process with a
// line on stderr and exit code 1, through quick_exit_process.
void end_process_when_display_lost();

class Window {
public:
    Window(WindowMessageBoxes& boxes, FrameExchange& frames);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window at 0,0, 640x400 pixels, with `title` ("Untitled" when
    // empty), and draws and shows a first, black frame: whatever threads the
    // graphics driver needs have started (or been refused) when this returns.
    void create(const std::string& title);
    // Runs the event loop until the window is closed; keys go to `host`.
    void run(host::Host& host);
    // Whether frames go through a framebuffer object (decided at create).
    bool uses_framebuffer_object() const;
};

}  // namespace host::window
