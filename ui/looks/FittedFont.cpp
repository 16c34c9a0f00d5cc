/*
 * Measures a line at one whole pixel size after another, downwards, until it fits; what is still
 * too wide at the floor is left to the eliding step.
 */
#include "ui/looks/FittedFont.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillon::ui {

namespace {

// A font sized in points says its pixel size only once resolved.
int pixelSizeOf(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

} // namespace

QFont fittedFont(QFont font, const QString& text, double width, double smallest)
{
    // Rounded up so as not to go below the share: 15 pixels at 0.7 give 11.
    const int least = std::max(1, int(std::ceil(pixelSizeOf(font) * smallest)));
    return fittedFontDownTo(std::move(font), text, width, least);
}

QFont fittedFontDownTo(QFont font, const QString& text, double width, int leastPixelSize)
{
    const int full = pixelSizeOf(font);
    // A floor above the font's own size is lowered to it, so the text is never enlarged.
    const int least = std::max(1, std::min(leastPixelSize, full));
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
