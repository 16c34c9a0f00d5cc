/*
 * Shrinks a font pixel by pixel until one line of text fits a width, and cuts text with an
 * ellipsis when asked.
 */
#include "ui/FittedFont.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <cmath>

namespace quillon::ui {

QFont fittedFont(QFont font, const QString& text, double width, double smallest)
{
    // A font sized in points says its pixel size only once resolved.
    const int full = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // With full at 20 and smallest at 0.75, sizes 20 down to 16 are measured and 15 is returned
    // unmeasured.
    const int least = std::max(1, int(std::ceil(full * smallest)));
    for (int size = full; size > least; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return font;
    }
    font.setPixelSize(least);
    return font;
}

QString fittedText(const QFont& fitted, const QString& text, double width)
{
    return QFontMetricsF(fitted).elidedText(text, Qt::ElideRight, width);
}

} // namespace quillon::ui
