#pragma once
// The result card's colours and fonts: the desktop's own (its text colour, at the opacities the
// card's fills and borders use) rather than the program's palette, so the card matches the
// windows around it.

#include "ui/looks/Fonts.h"

#include <QColor>
#include <QWidget>

namespace quillon::ui::cardlook {

inline constexpr double kSecondaryOpacity = 0.55;

inline QColor primary(const QWidget& widget, double opacity = 1.0)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(float(opacity));
    return color;
}

inline QColor secondary(const QWidget& widget)
{
    return primary(widget, kSecondaryOpacity);
}

using ui::systemFont;

} // namespace quillon::ui::cardlook
