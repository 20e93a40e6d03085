#pragma once
// From the window's key events to the keyboard buffer's keys: characters and
// Latin-1 bytes as typed, extended keys as 0 + their PC scan code, and the pause
// (Ctrl+NumLock; the next other key ends it and is spent doing so).
#include <string>

namespace host::window {

// Modifier masks, as the window toolkit reports them.
inline constexpr int MOD_SHIFT = 1;
inline constexpr int MOD_CTRL = 2;
inline constexpr int MOD_ALT = 4;

struct KeyEvent {
    enum class Action { None, Push, PauseOn, PauseOff };
    Action action = Action::None;
    std::string key;  // for Push: one byte, or 0 + scan code
};

// The key of a character event (a byte), or empty when it has none.
std::string key_of_character(unsigned char ch);
// The key of a special-key event (FreeGLUT's GLUT_KEY_* codes), or empty.
std::string key_of_special(int glut_key, int modifiers);
// Shift, Ctrl, Alt, Super and NumLock alone make no key.
bool is_modifier_only(int glut_key);

class KeyTranslator {
public:
    KeyEvent on_character(unsigned char ch, int modifiers);
    KeyEvent on_special(int glut_key, int modifiers);
    bool paused() const { return paused_; }

private:
    KeyEvent deliver(std::string key);
    bool paused_ = false;
};

}  // namespace host::window
