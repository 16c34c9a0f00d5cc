#pragma once
// The result card's colours and fonts: the desktop's own (its text colour, at the opacities the
// card's fills and borders use) rather than the program's palette, so the card matches the
// windows around it.

#include <QColor>
#include <QFont>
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

// The system font at a size in points (one point is one device-independent pixel here).
inline QFont systemFont(double size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

} // namespace quillon::ui::cardlook
