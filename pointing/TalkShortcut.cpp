#include "pointing/TalkShortcut.h"

#include <array>
#include <utility>

namespace quillon {

namespace {

using namespace modifier;

// Key code of a one-sided modifier key → its flag and device bit.
constexpr std::array<std::pair<std::uint16_t, TalkShortcut::SideKey>, 9> sideKeys{{
    {55, {command, leftCommand}},
    {54, {command, rightCommand}},
    {58, {option, leftOption}},
    {61, {option, rightOption}},
    {59, {control, leftControl}},
    {62, {control, rightControl}},
    {56, {shift, leftShift}},
    {60, {shift, rightShift}},
    {63, {function, 0}},
}};

} // namespace

std::optional<TalkShortcut::SideKey> TalkShortcut::sideKey(std::uint16_t code)
{
    for (const auto& [keyCode, key] : sideKeys) {
        if (keyCode == code)
            return key;
    }
    return std::nullopt;
}

TalkShortcut TalkShortcut::fnKey()
{
    return {function, std::nullopt, 63};
}

} // namespace quillon
