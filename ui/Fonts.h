#pragma once
// Interface fonts: the system font at explicit sizes and weights. Lengths are points, and one
// point is one device-independent pixel here, so sizes round to whole pixels (halves away from
// zero).

#include <QFont>

namespace quillon::ui {

inline QFont systemFont(double size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

} // namespace quillon::ui
