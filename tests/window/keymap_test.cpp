// From window key events to keyboard-buffer keys, and the pause.
#include <gtest/gtest.h>
#include <GL/freeglut.h>

#include <string>

#include "host/window/keymap.h"

namespace {

using namespace host::window;

// Builds the two-byte form of an extended key: a NUL byte, then the scan code, so ext(83) is "\0"
// followed by byte 83. The braces make a two-character list, so the leading NUL is kept.
std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(KeyMap, CharactersAsTyped) {
    // The list mixes letters, punctuation, control codes (8, 9, 13, 27, 1) and bytes above 127.
    // Each must come back as that same single byte. The cast through unsigned char passes 0xE9 as
    // the byte 0xE9.
    for (int ch : std::initializer_list<int>{'a', 'Z', '0', ' ', '-', '.', '"', ',', 8, 9, 13, 27, 1, 0xE9, 0xA3, 0xFF}) {
        EXPECT_EQ(key_of_character(static_cast<unsigned char>(ch)), std::string(1, static_cast<char>(ch))) << ch;
    }
}

// 127 does not come back as itself: it becomes ext(83), the same key that GLUT_KEY_DELETE produces
// below.
TEST(KeyMap, DeleteArrivesAsDelAndBecomesItsScanCode) { EXPECT_EQ(key_of_character(127), ext(83)); }

TEST(KeyMap, ExtendedKeysWithTheirScanCodes) {
    struct Case {
        int key, mods, scan;
    };
    // Rows hold a GLUT key, a modifier mask and the expected scan code. The F2 row adds bit 8 to
    // Shift and still gets Shift's code, so only the modifier bits are tested. The shifted Up
    // arrow falls back to the plain code 72.
    const Case cases[] = {
        {GLUT_KEY_F1, 0, 59},         {GLUT_KEY_F10, 0, 68},        {GLUT_KEY_F11, 0, 133},
        {GLUT_KEY_F12, 0, 134},       {GLUT_KEY_UP, 0, 72},         {GLUT_KEY_DOWN, 0, 80},
        {GLUT_KEY_LEFT, 0, 75},       {GLUT_KEY_RIGHT, 0, 77},      {GLUT_KEY_HOME, 0, 71},
        {GLUT_KEY_END, 0, 79},        {GLUT_KEY_PAGE_UP, 0, 73},    {GLUT_KEY_PAGE_DOWN, 0, 81},
        {GLUT_KEY_INSERT, 0, 82},     {GLUT_KEY_DELETE, 0, 83},
        // Shift, Ctrl and Alt forms, the modifiers read as masks among others.
        {GLUT_KEY_F1, GLUT_ACTIVE_SHIFT, 84},                     {GLUT_KEY_F1, GLUT_ACTIVE_CTRL, 94},
        {GLUT_KEY_F1, GLUT_ACTIVE_ALT, 104},                      {GLUT_KEY_F12, GLUT_ACTIVE_SHIFT, 136},
        {GLUT_KEY_LEFT, GLUT_ACTIVE_CTRL, 115},                   {GLUT_KEY_RIGHT, GLUT_ACTIVE_CTRL, 116},
        {GLUT_KEY_HOME, GLUT_ACTIVE_CTRL | GLUT_ACTIVE_SHIFT, 119}, {GLUT_KEY_F2, GLUT_ACTIVE_SHIFT | 8, 85},
        {GLUT_KEY_UP, GLUT_ACTIVE_SHIFT, 72},  // no shifted arrow code: the plain one
    };
    for (const auto& c : cases) EXPECT_EQ(key_of_special(c.key, c.mods), ext(c.scan)) << c.key << "/" << c.mods;
}

TEST(KeyMap, ModifierKeysAloneMakeNoKey) {
    for (int k : {GLUT_KEY_SHIFT_L, GLUT_KEY_SHIFT_R, GLUT_KEY_CTRL_L, GLUT_KEY_CTRL_R, GLUT_KEY_ALT_L,
                  GLUT_KEY_ALT_R, GLUT_KEY_NUM_LOCK}) {
        EXPECT_TRUE(is_modifier_only(k));
        // A fresh translator for each key, so a pause left by one key cannot change the result for
        // the next.
        KeyTranslator t;
        EXPECT_EQ(t.on_special(k, 0).action, KeyEvent::Action::None) << k;
    }
    EXPECT_FALSE(is_modifier_only(GLUT_KEY_F1));
    // A key with no mapping gives the empty string, though it is not a modifier.
    EXPECT_EQ(key_of_special(GLUT_KEY_BEGIN, 0), "");
}

TEST(KeyMap, CtrlNumLockPausesAndTheNextOtherKeyOnlyResumes) {
    using A = KeyEvent::Action;
    // One translator throughout: each step depends on the pause state left by the steps before it.
    KeyTranslator t;
    EXPECT_EQ(t.on_special(GLUT_KEY_NUM_LOCK, 0).action, A::None) << "NumLock alone does not pause";
    EXPECT_EQ(t.on_special(GLUT_KEY_NUM_LOCK, GLUT_ACTIVE_CTRL).action, A::PauseOn);
    EXPECT_TRUE(t.paused());
    EXPECT_EQ(t.on_special(GLUT_KEY_NUM_LOCK, GLUT_ACTIVE_CTRL).action, A::None) << "already paused";
    EXPECT_EQ(t.on_special(GLUT_KEY_CTRL_L, GLUT_ACTIVE_CTRL).action, A::None) << "a modifier is no other key";
    EXPECT_TRUE(t.paused());
    // The key that ends a pause is used up. It yields PauseOff and no Push, so only the second 'x'
    // is delivered as "x".
    EXPECT_EQ(t.on_character('x', 0).action, A::PauseOff);
    EXPECT_FALSE(t.paused());
    const KeyEvent e = t.on_character('x', 0);
    EXPECT_EQ(e.action, A::Push);
    EXPECT_EQ(e.key, "x");
    // An extended key ends a pause the same way.
    t.on_special(GLUT_KEY_NUM_LOCK, GLUT_ACTIVE_CTRL | GLUT_ACTIVE_SHIFT);
    EXPECT_EQ(t.on_special(GLUT_KEY_F5, 0).action, A::PauseOff);
    // Once the pause has ended, F5 is delivered as scan code 63.
    EXPECT_EQ(t.on_special(GLUT_KEY_F5, 0).key, ext(63));
}

}  // namespace
