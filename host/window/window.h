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

// Whether an X display can be opened; otherwise a reason for the user.
bool display_available(std::string& reason);

class Window {
public:
    Window(host::Host& host, WindowMessageBoxes& boxes, FrameExchange& frames);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window at 0,0, 640x400 pixels, with `title` ("Untitled" when empty).
    void create(const std::string& title);
    // Runs the event loop until the window is closed.
    void run();
    // Whether frames go through a framebuffer object (decided at create).
    bool uses_framebuffer_object() const;
};

}  // namespace host::window
