#pragma once
// What an end-to-end test needs around the real program: its own Xvfb, the
// program started with a chosen environment, the window found by its title,
// keys typed through xdotool, a picture of the window, and a close request.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace wintest {

using Child = support::Child;

struct XvfbOptions {
    // Without it the server resets whenever its last client leaves, and for a
    // moment refuses new connections: as a server started with no options does.
    bool noreset = true;
    std::string screen = "1600x1000x24";      // width x height x depth
    std::vector<std::string> more_arguments;  // e.g. {"-audit", "2"}
    std::string log_path;                     // the server's stderr; none when empty
};

// An X server of its own: display number chosen by the server itself (-displayfd).
class Xvfb {
public:
    ~Xvfb();
    bool start(std::string& error, const XvfbOptions& options = {});
    // Ends the server, and with it every client's connection.
    void stop();
    std::string display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row-major
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    bool ok() const;
    // A top-level window whose title is exactly `title`, waiting up to `timeout_ms`; 0 if none.
    unsigned long find_window(const std::string& title, int timeout_ms);
    std::string title_of(unsigned long window);
    bool geometry(unsigned long window, int& x, int& y, int& w, int& h);
    bool capture(unsigned long window, Picture& out);
    // A window manager's close: WM_PROTOCOLS / WM_DELETE_WINDOW.
    bool send_close(unsigned long window);
    // Puts each keysym (by name, e.g. "eacute") on a key of its own that has none, for
    // good. xdotool otherwise lends a key to a character the keyboard lacks and takes
    // it back at once, and a program that looks the key up after that reads another
    // character.
    bool add_keysyms(const std::vector<std::string>& names);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs xdotool with the arguments on the display; true when it succeeded.
bool xdotool(const std::string& display, const std::vector<std::string>& args);

}  // namespace wintest
