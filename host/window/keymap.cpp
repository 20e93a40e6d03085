/*
 * Maps FreeGLUT's character and special-key events to keyboard-buffer keys. key_of_character and
 * key_of_special produce either a one-byte key or 0 followed by a scan code. KeyTranslator drops
 * modifier-only keys, handles the Ctrl+NumLock pause, and routes every other key through deliver,
 * which turns the first key after a pause into PauseOff instead of a Push.
 */
#include "host/window/keymap.h"

#include <GL/freeglut.h>

#include <cstdint>

namespace host::window {

namespace {

// Two bytes: a zero byte, then the scan code.
std::string extended(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

struct SpecialScan {
    int glut_key;
    uint8_t plain, shift, ctrl, alt;  // 0: that combination sends the plain code
};

// PC scan codes as the BIOS keyboard reports them, with their Shift, Ctrl and Alt forms.
constexpr SpecialScan SPECIAL_SCANS[] = {
    {GLUT_KEY_F1, 59, 84, 94, 104},   {GLUT_KEY_F2, 60, 85, 95, 105},    {GLUT_KEY_F3, 61, 86, 96, 106},
    {GLUT_KEY_F4, 62, 87, 97, 107},   {GLUT_KEY_F5, 63, 88, 98, 108},    {GLUT_KEY_F6, 64, 89, 99, 109},
    {GLUT_KEY_F7, 65, 90, 100, 110},  {GLUT_KEY_F8, 66, 91, 101, 111},   {GLUT_KEY_F9, 67, 92, 102, 112},
    {GLUT_KEY_F10, 68, 93, 103, 113}, {GLUT_KEY_F11, 133, 135, 137, 139}, {GLUT_KEY_F12, 134, 136, 138, 140},
    {GLUT_KEY_HOME, 71, 0, 119, 151}, {GLUT_KEY_UP, 72, 0, 141, 152},    {GLUT_KEY_PAGE_UP, 73, 0, 132, 153},
    {GLUT_KEY_LEFT, 75, 0, 115, 155}, {GLUT_KEY_RIGHT, 77, 0, 116, 157}, {GLUT_KEY_END, 79, 0, 117, 159},
    {GLUT_KEY_DOWN, 80, 0, 145, 160}, {GLUT_KEY_PAGE_DOWN, 81, 0, 118, 161}, {GLUT_KEY_INSERT, 82, 0, 146, 162},
    {GLUT_KEY_DELETE, 83, 0, 147, 163},
};

constexpr uint8_t SCAN_DELETE = 83;

}  // namespace

std::string key_of_character(unsigned char ch) {
    // The X server reports the Delete key as the character DEL.
    if (ch == 127) return extended(SCAN_DELETE);
    // Every other byte, 0 included, is a one-byte key, so a character event never yields an empty
    // key.
    return std::string(1, static_cast<char>(ch));
}

std::string key_of_special(int glut_key, int modifiers) {
    for (const auto& s : SPECIAL_SCANS) {
        if (s.glut_key != glut_key) continue;
        uint8_t code = s.plain;
        // Alt wins over Ctrl, and Ctrl over Shift: Shift+F1 sends 84, Alt+Shift+F1 sends 104, and
        // Shift+Home sends the plain 71 because its Shift form is 0.
        if ((modifiers & MOD_ALT) != 0 && s.alt != 0) {
            code = s.alt;
        } else if ((modifiers & MOD_CTRL) != 0 && s.ctrl != 0) {
            code = s.ctrl;
        } else if ((modifiers & MOD_SHIFT) != 0 && s.shift != 0) {
            code = s.shift;
        }
        return extended(code);
    }
    // A key not in the table gives an empty key, which deliver drops.
    return {};
}

bool is_modifier_only(int glut_key) {
    switch (glut_key) {
        case GLUT_KEY_SHIFT_L: case GLUT_KEY_SHIFT_R:
        case GLUT_KEY_CTRL_L: case GLUT_KEY_CTRL_R:
        case GLUT_KEY_ALT_L: case GLUT_KEY_ALT_R:
        case GLUT_KEY_SUPER_L: case GLUT_KEY_SUPER_R:
        case GLUT_KEY_NUM_LOCK:
            return true;
        default:
            return false;
    }
}

KeyEvent KeyTranslator::deliver(std::string key) {
    // An empty key neither ends a pause nor pushes anything.
    if (key.empty()) return {};
    if (paused_) {
        paused_ = false;
        return {KeyEvent::Action::PauseOff, {}};
    }
    return {KeyEvent::Action::Push, std::move(key)};
}

KeyEvent KeyTranslator::on_character(unsigned char ch, int /*modifiers*/) { return deliver(key_of_character(ch)); }

KeyEvent KeyTranslator::on_special(int glut_key, int modifiers) {
    // The Pause key never reaches the program under X11; Ctrl+NumLock stands in for it.
    if (glut_key == GLUT_KEY_NUM_LOCK && (modifiers & MOD_CTRL) != 0) {
        // Ctrl+NumLock again while paused does nothing; only another key ends the pause.
        if (paused_) return {};
        paused_ = true;
        return {KeyEvent::Action::PauseOn, {}};
    }
    // Checked before deliver, so pressing Shift or Ctrl alone does not end a pause.
    if (is_modifier_only(glut_key)) return {};
    return deliver(key_of_special(glut_key, modifiers));
}

}  // namespace host::window

// The masks must equal FreeGLUT's own, so the toolkit's modifier bits can be passed in unchanged.
static_assert(host::window::MOD_SHIFT == GLUT_ACTIVE_SHIFT && host::window::MOD_CTRL == GLUT_ACTIVE_CTRL &&
              host::window::MOD_ALT == GLUT_ACTIVE_ALT);
