#pragma once
// The pictures the screen draws each byte with. The keys give letters beyond ASCII
// as their Latin-1 bytes, and a name typed with them must read on the screen as
// typed; the VGA font keeps code page 437 at those positions instead. So bytes 160
// to 255 show their Latin-1 letters: from the VGA font's own Unicode table where it
// has the letter, from the code page 850 font of the same family where it lacks it.
// Bytes 0 to 159 keep the VGA font's own glyphs, control symbols included.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/window/psf_font.h"

namespace host::window {

inline constexpr const char* DEFAULT_FONT_PATH = "/usr/share/consolefonts/default8x16.psf.gz";
inline constexpr const char* CP850_FONT_PATH = "/usr/share/consolefonts/cp850-8x16.psf.gz";

inline constexpr int FIRST_LATIN1_LETTER = 160;  // no-break space; 128-159 are Latin-1's controls

// Code page 850's position of each Latin-1 character from 160 to 255; every one of
// them has a place there.
extern const std::array<uint8_t, 96> CP850_OF_LATIN1;

Font compose_screen_font(const PsfFont& vga, const PsfFont& cp850);

// Both fonts from the system's console fonts; nullopt and a reason that names the
// file when either cannot be read.
std::optional<Font> load_screen_font(std::string& error);

}  // namespace host::window
