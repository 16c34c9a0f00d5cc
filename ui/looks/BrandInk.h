#pragma once
// The brand colour as the colour of text. On a dark page the brand colour itself reads well; on
// a light one it stands out too little for text (under 3:1), so text takes a deeper shade of it
// that reads as body text (over 4.5:1 on the light sidebar and cards).

#include "ui/looks/Palette.h"

#include <QColor>

namespace quillon::ui {

inline constexpr QRgb kBrandInkOnLight = 0xB32E17;

inline QColor brandInk(Appearance appearance)
{
    return appearance == Appearance::dark ? palette::brand() : QColor(kBrandInkOnLight);
}

inline QColor brandInk(const QWidget& widget)
{
    return brandInk(appearanceOf(widget));
}

} // namespace quillon::ui
