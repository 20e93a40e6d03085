#include "host/window/window.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/window/keymap.h"
#include "host/window/placement.h"

namespace host::window {

namespace {

// Textures of OpenGL 1.x have power-of-two sides.
constexpr int TEXTURE_WIDTH = 1024;
constexpr int TEXTURE_HEIGHT = 512;

// GLUT calls back through plain functions; all of this state belongs to the main thread.
struct State {
    host::Host* host = nullptr;
    WindowMessageBoxes* boxes = nullptr;
    FrameExchange* frames = nullptr;
    KeyTranslator keys;
    Frame shown;
    std::string title;
    bool window_gone = false;
    bool use_fbo = false;
    GLuint screen_texture = 0;
    GLuint fbo = 0;
    GLuint fbo_texture = 0;
    int width = FRAME_WIDTH, height = FRAME_HEIGHT;
    DrawPace pace;
    int timer_serial = 0;  // only the newest timer looks; a superseded one just ends
};

State g;

void make_texture(GLuint& name) {
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Black from the start: the first frame is drawn before the calculator has written anything.
    const std::vector<unsigned char> black(static_cast<size_t>(TEXTURE_WIDTH) * TEXTURE_HEIGHT * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TEXTURE_WIDTH, TEXTURE_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
}

// Draws the 640x400 corner of `texture` into the rectangle; `flip` when the
// texture's rows run from the top (an uploaded frame) rather than from the bottom.
void draw_quad(GLuint texture, int x, int y, int w, int h, bool flip) {
    const float s = static_cast<float>(FRAME_WIDTH) / TEXTURE_WIDTH;
    const float t = static_cast<float>(FRAME_HEIGHT) / TEXTURE_HEIGHT;
    const float t_bottom = flip ? t : 0.0f;
    const float t_top = flip ? 0.0f : t;
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, t_bottom); glVertex2i(x, y);
    glTexCoord2f(s, t_bottom);    glVertex2i(x + w, y);
    glTexCoord2f(s, t_top);       glVertex2i(x + w, y + h);
    glTexCoord2f(0.0f, t_top);    glVertex2i(x, y + h);
    glEnd();
}

void set_pixel_projection(int w, int h) {
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool setup_fbo() {
    if (!(GLEW_EXT_framebuffer_object)) return false;
    make_texture(g.fbo_texture);
    glGenFramebuffersEXT(1, &g.fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, g.fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, g.fbo_texture, 0);
    const bool complete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (!complete) {
        glDeleteFramebuffersEXT(1, &g.fbo);
        glDeleteTextures(1, &g.fbo_texture);
        g.fbo = g.fbo_texture = 0;
    }
    return complete;
}

// The text screen at scale 1 into the framebuffer object, once per new frame.
void render_into_fbo() {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, g.fbo);
    set_pixel_projection(FRAME_WIDTH, FRAME_HEIGHT);
    draw_quad(g.screen_texture, 0, 0, FRAME_WIDTH, FRAME_HEIGHT, true);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void on_display() {
    if (g.window_gone) return;
    set_pixel_projection(g.width, g.height);
    glClear(GL_COLOR_BUFFER_BIT);
    const Placement p = place_screen(g.width, g.height);
    // GL counts rows from the bottom.
    const int bottom = g.height - p.top - FRAME_HEIGHT * p.scale;
    if (g.use_fbo) {
        draw_quad(g.fbo_texture, p.left, bottom, FRAME_WIDTH * p.scale, FRAME_HEIGHT * p.scale, false);
    } else {
        draw_quad(g.screen_texture, p.left, bottom, FRAME_WIDTH * p.scale, FRAME_HEIGHT * p.scale, true);
    }
    glutSwapBuffers();
}

void on_timer(int serial);

void look_in(int period_ms) { glutTimerFunc(static_cast<unsigned>(period_ms), on_timer, g.timer_serial); }

// Input wants its echo drawn at once, even after a quiet while.
void input_arrived() {
    if (g.pace.on_input()) {
        ++g.timer_serial;
        look_in(DRAW_PERIOD_MS);
    }
}

void on_reshape(int w, int h) {
    input_arrived();
    g.width = std::max(1, w);
    g.height = std::max(1, h);
    if (!g.window_gone) glutPostRedisplay();
}

void on_timer(int serial) {
    if (g.window_gone || serial != g.timer_serial) return;
    const bool took = g.frames->take_newest(g.shown);
    if (took) {
        glBindTexture(GL_TEXTURE_2D, g.screen_texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FRAME_WIDTH, FRAME_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE,
                        g.shown.rgba.data());
        if (g.use_fbo) render_into_fbo();
        if (!g.shown.title.empty() && g.shown.title != g.title) {
            g.title = g.shown.title;
            glutSetWindowTitle(g.title.c_str());
        }
        glutPostRedisplay();
    }
    look_in(g.pace.after_look(took));
}

void deliver(const KeyEvent& e) {
    switch (e.action) {
        case KeyEvent::Action::Push: g.host->push_key(e.key); break;
        case KeyEvent::Action::PauseOn: g.host->set_pause(true); break;
        case KeyEvent::Action::PauseOff: g.host->set_pause(false); break;
        case KeyEvent::Action::None: break;
    }
}

void on_key(unsigned char ch, int, int) {
    input_arrived();
    if (g.boxes->showing()) {
        g.boxes->key(key_of_character(ch));
        return;
    }
    deliver(g.keys.on_character(ch, glutGetModifiers()));
}

void on_special(int key, int, int) {
    input_arrived();
    const int modifiers = glutGetModifiers();
    if (g.boxes->showing()) {
        if (!is_modifier_only(key)) g.boxes->key(key_of_special(key, modifiers));
        return;
    }
    deliver(g.keys.on_special(key, modifiers));
}

void on_mouse(int button, int state, int x, int y) {
    input_arrived();
    if (button != GLUT_LEFT_BUTTON || state != GLUT_UP || !g.boxes->showing()) return;
    const CellPosition cell = cell_at(place_screen(g.width, g.height), x, y);
    if (cell.row != 0) g.boxes->click_cell(cell.row, cell.col);
}

void on_close() { g.window_gone = true; }

// The one line that a fatal error of GLUT gets on stderr; GLUT's own report would
// end the process through exit(), under the feet of the program's threads.
[[noreturn]] void glut_fatal_error(const char* format, va_list arguments) {
    std::fputs("freeglut (orvane_lite): ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    quick_exit_process(1);
}

}  // namespace

Window::Window(WindowMessageBoxes& boxes, FrameExchange& frames) {
    g.boxes = &boxes;
    g.frames = &frames;
}

void Window::create(const std::string& title) {
    glutInitErrorFunc(glut_fatal_error);
    end_process_when_display_lost();
    // llvmpipe, Mesa's software renderer, starts a rasterizer thread per core with
    // the context, and when the system refuses one of them it still waits for all
    // of them at the first frame: for ever. The program's one texture is small
    // enough to be drawn on the calling thread. The user's own choice stands.
    setenv("LP_NUM_THREADS", "0", 0);
    // GLUT would take options from the command line; the program has none.
    int argc = 1;
    char name[] = "orvane_lite";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(FRAME_WIDTH, FRAME_HEIGHT);
    g.title = title.empty() ? UNTITLED : title;
    glutCreateWindow(g.title.c_str());

    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    g.use_fbo = glew == GLEW_OK && setup_fbo();
    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    make_texture(g.screen_texture);
    if (g.use_fbo) render_into_fbo();

    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutKeyboardFunc(on_key);
    glutSpecialFunc(on_special);
    glutMouseFunc(on_mouse);
    glutCloseFunc(on_close);
    look_in(DRAW_PERIOD_MS);
    // A first frame drawn and shown to the end: a driver that starts threads when
    // it first draws has them now, before any thread of the program takes the room.
    on_display();
    glFinish();
}

void Window::run(host::Host& host) {
    g.host = &host;
    glutMainLoop();
    g.window_gone = true;
}

bool Window::uses_framebuffer_object() const { return g.use_fbo; }

}  // namespace host::window
