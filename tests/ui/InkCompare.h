#pragma once
// Comparing the ink of drawn texts: where a widget's letters lie, and whether two drawings hold
// the same letters in the same order.

#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon::ui {

// The part of the image that is not white, and where it lies.
struct Ink
{
    QImage image;
    QRect place;
};

inline Ink inkIn(const QImage& image)
{
    QRect place;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                place |= QRect(x, y, 1, 1);
    return {image.copy(place), place};
}

// The widget drawn on white, with its children.
inline QImage drawnOnWhite(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How much the ink of `other` differs from that of `drawn`, as a share of the latter's, at the
// best of the placements a pixel apart (the smoothing of a glyph placed at another fraction of a
// pixel): near 0 for the same letters in the same order.
inline double inkApart(const QImage& drawn, const QImage& other)
{
    const auto inkAt = [](const QImage& image, int x, int y) {
        return image.rect().contains(x, y) ? 255 - image.pixelColor(x, y).lightness() : 0;
    };
    double best = std::numeric_limits<double>::max();
    for (int shift = -1; shift <= 1; ++shift) {
        double ink = 0;
        double apart = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                ink += inkAt(drawn, x, y);
                apart += std::abs(inkAt(drawn, x, y) - inkAt(other, x + shift, y));
            }
        best = std::min(best, apart / ink);
    }
    return best;
}

// Below it, inkApart finds the same letters in the same order.
inline constexpr double kSameLetters = 0.4;

} // namespace quillon::ui
