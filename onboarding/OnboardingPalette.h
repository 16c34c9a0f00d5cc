#pragma once
// The onboarding's own colours, apart from the main window's: warm off-white and near-black
// surfaces, a red-orange accent, a green for what is granted, a red for what is refused. Each
// follows the appearance the widget is drawn in, except the fixed colour of the granted badge.

#include "ui/looks/Palette.h"

namespace quillon::onboarding::palette {

using ui::DynamicColor;

inline constexpr DynamicColor kPaper{0xFAF9F7, 0x0D0D0F};
inline constexpr DynamicColor kInk{0x16161A, 0xF2F2F4};
inline constexpr DynamicColor kInkMuted{0x6A6A73, 0x8D8D97};
// The ink at 70 % over the paper.
inline constexpr DynamicColor kInkSoft{0x5A5A5C, 0xADADAF};
inline constexpr DynamicColor kPanel{0xF2F0EC, 0x1C1C20};
inline constexpr DynamicColor kLine{0xE6E3DE, 0x27272D};
inline constexpr DynamicColor kCard{0xFFFFFF, 0x161619};
inline constexpr DynamicColor kAccent{0xEE4136, 0xFF5449};
inline constexpr DynamicColor kBlue{0x4F74E3, 0x7B98F5};
inline constexpr DynamicColor kGreen{0x1F8A4C, 0x4CC97F};
inline constexpr DynamicColor kRed{0xCC3326, 0xFF6B5E};
// sRGB (0.2, 0.72, 0.4) in both appearances.
inline constexpr DynamicColor kGranted{0x33B866, 0x33B866};

} // namespace quillon::onboarding::palette
