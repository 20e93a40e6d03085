#pragma once
// The 16 colours of the VGA text palette, as 0xRRGGBB.
#include <array>
#include <cstdint>

namespace host::window {

inline constexpr std::array<uint32_t, 16> VGA_PALETTE = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace host::window
