/*
 * Runs a private Xvfb server for window tests and talks to it through Xlib. Xvfb::start forks the
 * server with -displayfd pointing at a pipe, and reads the display number the server writes back.
 * Xvfb::stop sends SIGTERM, then SIGKILL after about two seconds. XClient connects to that display
 * to find top-level windows by title, read their position and size, capture their pixels as
 * 0xRRGGBB, ask them to close, and bind extra keysyms to unused keycodes. X errors are counted
 * rather than fatal, through one process-wide handler that every XClient installs.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace wintest {

using namespace std::chrono_literals;

Xvfb::~Xvfb() { stop(); }

void Xvfb::stop() {
    // Safe to call twice: pid_ is reset before signalling, so the destructor after an explicit
    // stop does nothing.
    if (pid_ <= 0) return;
    const pid_t pid = pid_;
    pid_ = -1;
    kill(pid, SIGTERM);
    int status = 0;
    // Polls 200 times at 10ms, about two seconds, for a clean exit; the final blocking waitpid
    // reaps the killed server so no zombie remains.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

bool Xvfb::start(std::string& error, const XvfbOptions& options) {
    int fds[2];
    // Close-on-exec, so that no other child started meanwhile keeps the pipe open;
    // the server's own end is opened up again in its child.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    // Made before the fork: the child only execs.
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", options.screen, "-nolisten", "tcp"};
    if (options.noreset) args.push_back("-noreset");
    args.insert(args.end(), options.more_arguments.begin(), options.more_arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const char* log = options.log_path.empty() ? "/dev/null" : options.log_path.c_str();
    // Taken before the fork so the child can compare its parent after arming the death signal.
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        error = "fork failed";
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid_ == 0) {
        // SIGTERM, not SIGKILL: on its way out the server removes its socket and
        // lock file in /tmp, which a killed test would otherwise leave behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != test) _exit(127);  // the test died before the line above
        close(fds[0]);
        // Clears close-on-exec on the write end only, so it survives execvp and the server can
        // write its number to it.
        fcntl(fds[1], F_SETFD, 0);
        // stdin and stdout go to /dev/null; stderr goes to log_path, or to /dev/null when it is
        // empty.
        const int null = open("/dev/null", O_RDWR);
        const int err = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
        }
        if (err >= 0) dup2(err, 2);
        execvp("Xvfb", argv.data());
        // Reached only if exec failed; the write end then closes, and the parent reads EOF with an
        // empty number.
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    // The server writes its display number and a newline once it accepts clients.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
        const ssize_t n = read(fds[0], &c, 1);
        if (n == 1) {
            if (c == '\n') break;
            number.push_back(c);
        } else if (n == 0) {
            // EOF: the server closed its end before sending a newline, for instance because it
            // exited.
            break;
        } else {
            std::this_thread::sleep_for(5ms);
        }
    }
    close(fds[0]);
    // pid_ is kept, so stop or the destructor still ends a server that started but sent nothing.
    if (number.empty()) {
        error = "Xvfb did not start (is it installed?)";
        return false;
    }
    // For example, "7\n" from the server gives ":7".
    display_ = ":" + number;
    return true;
}

struct XClient::Impl {
    Display* d = nullptr;
};

namespace {
// A request on a window that went away (or a picture of one partly off the screen)
// must fail the test, not end the test program.
int x_errors = 0;
// Only counts the error; the program carries on.
int count_x_error(Display*, XErrorEvent*) {
    ++x_errors;
    return 0;
}
}  // namespace

XClient::XClient(const std::string& display) : impl_(std::make_unique<Impl>()) {
    // Installed before connecting, so errors on this connection are counted from the start.
    XSetErrorHandler(count_x_error);
    impl_->d = XOpenDisplay(display.c_str());
}

XClient::~XClient() {
    // XOpenDisplay may have returned null; ok() reports that, and the other methods assume a live
    // connection.
    if (impl_->d != nullptr) XCloseDisplay(impl_->d);
}

bool XClient::ok() const { return impl_->d != nullptr; }

std::string XClient::title_of(unsigned long window) {
    char* name = nullptr;
    std::string out;
    // The call can succeed yet leave name null when the window has no name; the result is then
    // empty.
    if (XFetchName(impl_->d, window, &name) && name != nullptr) {
        out = name;
        XFree(name);
    }
    return out;
}

unsigned long XClient::find_window(const std::string& title, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // A do-while loop, so at least one scan happens even when timeout_ms is zero or negative.
    do {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        unsigned long found = 0;
        // Scans only the direct children of the root, in XQueryTree's bottom-to-top stacking
        // order, and keeps the first exact match.
        if (XQueryTree(impl_->d, DefaultRootWindow(impl_->d), &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n && found == 0; ++i)
                if (title_of(children[i]) == title) found = children[i];
            if (children != nullptr) XFree(children);
        }
        if (found != 0) return found;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

bool XClient::geometry(unsigned long window, int& x, int& y, int& w, int& h) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(impl_->d, window, &a)) return false;
    ::Window child = 0;
    // Translates the window's origin into root coordinates to get its on-screen position.
    XTranslateCoordinates(impl_->d, window, DefaultRootWindow(impl_->d), 0, 0, &x, &y, &child);
    w = a.width;
    h = a.height;
    return true;
}

bool XClient::capture(unsigned long window, Picture& out) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!geometry(window, x, y, w, h)) return false;
    XImage* img = XGetImage(impl_->d, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    // The sync makes an error from XGetImage reach the counting handler now, not during some later
    // request.
    XSync(impl_->d, False);
    if (img == nullptr) return false;
    // Counts trailing zero bits. For example, 0xFF0000 gives 16, 0xFF00 gives 8, 0xFF gives 0, and
    // a zero mask gives 0.
    auto shift_of = [](unsigned long mask) {
        int s = 0;
        while (mask != 0 && (mask & 1u) == 0) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    const int rs = shift_of(img->red_mask), gs = shift_of(img->green_mask), bs = shift_of(img->blue_mask);
    out.width = w;
    out.height = h;
    out.rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(img, i, j);
            // Each channel is masked, shifted down and cut to 8 bits. The pixel is stored
            // row-major at j*w+i, which is what Picture::at reads.
            const uint32_t r = static_cast<uint32_t>((p & img->red_mask) >> rs) & 0xFF;
            const uint32_t g = static_cast<uint32_t>((p & img->green_mask) >> gs) & 0xFF;
            const uint32_t b = static_cast<uint32_t>((p & img->blue_mask) >> bs) & 0xFF;
            out.rgb[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)] = (r << 16) | (g << 8) | b;
        }
    XDestroyImage(img);
    return true;
}

bool XClient::send_close(unsigned long window) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    // The client-message form a program that registered WM_DELETE_WINDOW treats as its close
    // button; format 32 is needed for long data.
    e.xclient.message_type = XInternAtom(impl_->d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(impl_->d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // A nonzero status only means the request was sent, not that the window reacted. XFlush pushes
    // it out without waiting for a reply.
    const Status s = XSendEvent(impl_->d, window, False, NoEventMask, &e);
    XFlush(impl_->d);
    return s != 0;
}

bool xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    Child c;
    // DISPLAY is set for the child only. The call succeeds when start works and wait_exit(10000)
    // returns 0.
    if (!c.start(argv, {{"DISPLAY", display}}, "")) return false;
    return c.wait_exit(10000) == 0;
}

bool XClient::add_keysyms(const std::vector<std::string>& names) {
    Display* d = impl_->d;
    int min_code = 0, max_code = 0, per_code = 0;
    XDisplayKeycodes(d, &min_code, &max_code);
    // Returns per_code keysyms per keycode, one row for each keycode from min_code to max_code.
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
    if (map == nullptr) return false;
    size_t next = 0;
    // Works down from the highest keycode and takes only rows that are entirely NoSymbol. With
    // keycodes 255 and 254 empty and two names, the first name goes on 255 and the second on 254.
    for (int code = max_code; code >= min_code && next < names.size(); --code) {
        const KeySym* syms = map + static_cast<ptrdiff_t>(code - min_code) * per_code;
        if (std::any_of(syms, syms + per_code, [](KeySym k) { return k != NoSymbol; })) continue;
        KeySym sym = XStringToKeysym(names[next].c_str());
        // An unknown name stops the loop, so the result is false.
        if (sym == NoSymbol) break;
        XChangeKeyboardMapping(d, code, 1, &sym, 1);
        ++next;
    }
    XFree(map);
    // The sync makes the server apply the new mapping before this method returns.
    XSync(d, False);
    return next == names.size();
}

}  // namespace wintest
