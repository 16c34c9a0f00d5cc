#pragma once
// Interface fonts: the system font at explicit sizes and weights. Lengths are points, and one
// point is one device-independent pixel here, so sizes round to whole pixels (halves away from
// zero).

#include <QFont>

namespace quillon::ui {

// `font` at `size`, whatever unit it was sized in before. Never QFont::setPointSizeF: a point
// is a third larger than a pixel at 96 dpi, so such a text outgrows the box drawn for it.
inline QFont resized(QFont font, double size)
{
    font.setPixelSize(qRound(size));
    return font;
}

inline QFont systemFont(double size, QFont::Weight weight = QFont::Normal)
{
    QFont font = resized(QFont(), size);
    font.setWeight(weight);
    return font;
}

} // namespace quillon::ui
