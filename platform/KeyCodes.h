#pragma once
// The stored, canonical form of keys, modifiers and mouse buttons: the virtual key codes and
// modifier flags that shortcuts are saved with. Each desktop translates its own codes to these
// at its edge.

#include <cstdint>

namespace quillon {

namespace modifier {
// Device-independent flags, one per modifier whichever side is held.
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t function = 0x800000;
// The five flags shortcuts compare.
inline constexpr std::uint64_t shortcutMask = 0x9e0000;
// Device-dependent bits, one per physical modifier key.
inline constexpr std::uint64_t leftControl = 0x1;
inline constexpr std::uint64_t leftShift = 0x2;
inline constexpr std::uint64_t rightShift = 0x4;
inline constexpr std::uint64_t leftCommand = 0x8;
inline constexpr std::uint64_t rightCommand = 0x10;
inline constexpr std::uint64_t leftOption = 0x20;
inline constexpr std::uint64_t rightOption = 0x40;
inline constexpr std::uint64_t rightControl = 0x2000;
} // namespace modifier

namespace keycode {
inline constexpr std::uint16_t v = 9;
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t deleteKey = 51;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t rightCommand = 54;
inline constexpr std::uint16_t leftCommand = 55;
inline constexpr std::uint16_t leftShift = 56;
inline constexpr std::uint16_t capsLock = 57;
inline constexpr std::uint16_t leftOption = 58;
inline constexpr std::uint16_t leftControl = 59;
inline constexpr std::uint16_t rightShift = 60;
inline constexpr std::uint16_t rightOption = 61;
inline constexpr std::uint16_t rightControl = 62;
inline constexpr std::uint16_t function = 63;
inline constexpr std::uint16_t keypadEnter = 76;
} // namespace keycode

// Mouse buttons by event number: 0 left, 1 right, 2 middle, 3 back, 4 forward.
namespace mousebutton {
inline constexpr int left = 0;
inline constexpr int right = 1;
inline constexpr int middle = 2;
inline constexpr int back = 3;
inline constexpr int forward = 4;
} // namespace mousebutton

} // namespace quillon
