#pragma once
// Translation between X11 key codes and buttons and the canonical codes of platform/KeyCodes.h.
// X servers with the evdev rules number a key by its position (evdev code + 8), and so do the
// canonical codes, so the mapping is by position and does not depend on the layout.

#include <cstdint>
#include <optional>

namespace quillon::platform::x11 {

std::optional<std::uint16_t> canonicalKeyCode(unsigned xKeyCode);
std::optional<unsigned> xKeyCode(std::uint16_t canonical);

// The canonical button of an X11 button number (1 left, 2 middle, 3 right, 8 back, 9 forward),
// none for the wheel buttons 4 to 7 and unknown ones.
std::optional<int> canonicalButton(unsigned xButton);
unsigned xButton(int canonical);

// The flag and device bit a held modifier key adds, 0 for other keys.
std::uint64_t modifierBits(std::uint16_t canonical);
bool isModifierKey(std::uint16_t canonical);

// The X11 modifier mask (Shift, Control, Mod1 for option, Mod4 for command) of canonical flags.
unsigned xModifierMask(std::uint64_t flags);

} // namespace quillon::platform::x11
