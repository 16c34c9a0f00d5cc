#include "tests/ui/looks/PixelMeasures.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace quillon::test {

namespace {

double linear(int channel)
{
    const double value = channel / 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The image in 32-bit form with its pixels opaque, as the screen shows them.
QImage opaque(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QRgb mostCommon(const QHash<QRgb, int>& counts)
{
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.value() > most || (it.value() == most && it.key() < best)) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

} // namespace

double luminance(QRgb colour)
{
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

double contrast(QRgb one, QRgb other)
{
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

InkOnBackground inkAgainst(const QImage& source, const QRect& rect, QRgb background)
{
    const QImage image = opaque(source);
    const QRect inside = rect & image.rect();
    InkOnBackground found{.background = background | 0xff000000, .ink = background, .contrast = 1};
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const double ratio = contrast(pixel, found.background);
            if (ratio > found.contrast) {
                found.contrast = ratio;
                found.ink = pixel;
            }
        }
    }
    return found;
}

InkOnBackground inkOnBackground(const QImage& source, const QRect& rect)
{
    const QImage image = opaque(source);
    const QRect inside = rect & image.rect();
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    return inkAgainst(image, inside, mostCommon(counts));
}

QRgb surrounding(const QImage& source, const QRect& rect, int width)
{
    const QImage image = opaque(source);
    const QRect outer = rect.adjusted(-width, -width, width, width) & image.rect();
    QHash<QRgb, int> counts;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!rect.contains(x, y))
                ++counts[image.pixel(x, y)];
    return mostCommon(counts);
}

} // namespace quillon::test
