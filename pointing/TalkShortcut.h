#pragma once

#include "platform/KeyCodes.h"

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
    // The talk shortcut in use: the stored one, else the default.
    static TalkShortcut current();
};

} // namespace quillon
