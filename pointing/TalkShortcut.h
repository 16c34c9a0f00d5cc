#pragma once

#include <cstdint>
#include <optional>

namespace quillon {

// What the pointer modes read of the talk shortcut: its modifier flags, its key code (absent
// for a modifier key alone) and the side key code of a one-sided modifier used alone.
struct TalkShortcut
{
    std::uint64_t modifiers = 0;
    std::optional<std::uint16_t> keyCode;
    std::optional<std::uint16_t> side;

    // One entry of the side-key table: the modifier flag of that key and its device bit.
    struct SideKey
    {
        std::uint64_t flag;
        std::uint64_t bit;
    };
    static std::optional<SideKey> sideKey(std::uint16_t code);

    // The fn key alone, the talk key when nothing else is set.
    static TalkShortcut fnKey();
};

namespace modifier {
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t function = 0x800000;
inline constexpr std::uint64_t leftControl = 0x1;
inline constexpr std::uint64_t leftShift = 0x2;
inline constexpr std::uint64_t rightShift = 0x4;
inline constexpr std::uint64_t leftCommand = 0x8;
inline constexpr std::uint64_t rightCommand = 0x10;
inline constexpr std::uint64_t leftOption = 0x20;
inline constexpr std::uint64_t rightOption = 0x40;
inline constexpr std::uint64_t rightControl = 0x2000;
} // namespace modifier

} // namespace quillon
