#pragma once
// The stored, canonical form of keys, modifiers and mouse buttons: the virtual key codes and
// modifier flags that shortcuts are saved with. Each desktop translates its own codes to these
// at its edge.

#include <cstdint>

namespace quillon {

namespace modifier {
// Device-independent flags, one per modifier whichever side is held.
inline constexpr std::uint64_t kShift = 0x20000;
inline constexpr std::uint64_t kControl = 0x40000;
inline constexpr std::uint64_t kOption = 0x80000;
inline constexpr std::uint64_t kCommand = 0x100000;
inline constexpr std::uint64_t kFunction = 0x800000;
// The five flags shortcuts compare.
inline constexpr std::uint64_t kShortcutMask = 0x9e0000;
// Device-dependent bits, one per physical modifier key.
inline constexpr std::uint64_t kLeftControl = 0x1;
inline constexpr std::uint64_t kLeftShift = 0x2;
inline constexpr std::uint64_t kRightShift = 0x4;
inline constexpr std::uint64_t kLeftCommand = 0x8;
inline constexpr std::uint64_t kRightCommand = 0x10;
inline constexpr std::uint64_t kLeftOption = 0x20;
inline constexpr std::uint64_t kRightOption = 0x40;
inline constexpr std::uint64_t kRightControl = 0x2000;
} // namespace modifier

namespace keycode {
inline constexpr std::uint16_t kV = 9;
inline constexpr std::uint16_t kReturnKey = 36;
inline constexpr std::uint16_t kTab = 48;
inline constexpr std::uint16_t kSpace = 49;
inline constexpr std::uint16_t kDeleteKey = 51;
inline constexpr std::uint16_t kEscape = 53;
inline constexpr std::uint16_t kRightCommand = 54;
inline constexpr std::uint16_t kLeftCommand = 55;
inline constexpr std::uint16_t kLeftShift = 56;
inline constexpr std::uint16_t kCapsLock = 57;
inline constexpr std::uint16_t kLeftOption = 58;
inline constexpr std::uint16_t kLeftControl = 59;
inline constexpr std::uint16_t kRightShift = 60;
inline constexpr std::uint16_t kRightOption = 61;
inline constexpr std::uint16_t kRightControl = 62;
inline constexpr std::uint16_t kFunction = 63;
inline constexpr std::uint16_t kKeypadEnter = 76;
// Insert on a PC keyboard (Help where the canonical codes come from).
inline constexpr std::uint16_t kInsert = 114;
} // namespace keycode

// Mouse buttons by event number: 0 left, 1 right, 2 middle, 3 back, 4 forward.
namespace mousebutton {
inline constexpr int kLeft = 0;
inline constexpr int kRight = 1;
inline constexpr int kMiddle = 2;
inline constexpr int kBack = 3;
inline constexpr int kForward = 4;
} // namespace mousebutton

} // namespace quillon
