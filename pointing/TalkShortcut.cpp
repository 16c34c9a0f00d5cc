/*
 * Supplies the talk shortcut to the pointer modes as plain values. current() loads the setting on
 * every call, so a result kept by a caller does not follow later changes.
 */
#include "pointing/TalkShortcut.h"

#include "input/Shortcuts.h"

#include <array>
#include <utility>

namespace quillon {

namespace {

using namespace modifier;

// Key code of a one-sided modifier key → its flag and device bit.
constexpr std::array<std::pair<std::uint16_t, TalkShortcut::SideKey>, 9> kSideKeys{{
    {55, {kCommand, kLeftCommand}},
    {54, {kCommand, kRightCommand}},
    {58, {kOption, kLeftOption}},
    {61, {kOption, kRightOption}},
    {59, {kControl, kLeftControl}},
    {62, {kControl, kRightControl}},
    {56, {kShift, kLeftShift}},
    {60, {kShift, kRightShift}},
    {63, {kFunction, 0}},
}};

} // namespace

std::optional<TalkShortcut::SideKey> TalkShortcut::sideKey(std::uint16_t code)
{
    // Code 63 yields a device bit of 0, so its flag is all a caller can test.
    for (const auto& [keyCode, key] : kSideKeys) {
        if (keyCode == code)
            return key;
    }
    return std::nullopt;
}

TalkShortcut TalkShortcut::fnKey()
{
    // The empty key code marks a modifier used alone; 63 goes in `side`.
    return {kFunction, std::nullopt, 63};
}

TalkShortcut TalkShortcut::current()
{
    const input::Shortcut talk =
        input::Shortcuts::load(input::settingsKey(input::ShortcutKind::talk))
            .value_or(input::defaultShortcut(input::ShortcutKind::talk));
    return {talk.modifiers, talk.keyCode, talk.side};
}

} // namespace quillon
