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

namespace {

// The number of ink pixels in each row of the rectangle.
QList<int> inkedRows(const QImage& image, const QRect& inside, QRgb background)
{
    // A pixel is ink when it stands out at all: the edges of a smoothed stroke count too.
    constexpr double kInk = 1.5;
    QList<int> inked;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int count = 0;
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += contrast(image.pixel(x, y), background | 0xff000000) >= kInk;
        inked.append(count);
    }
    return inked;
}

// Where the bodies of the lines start, as rows of `inked`: the rows of the lines' bodies hold
// many strokes; the rows of descenders and ascenders between two lines hold few, and a few rows
// as sparse inside a line do not part it.
QList<int> bodyStarts(const QList<int>& inked)
{
    constexpr double kBody = 0.15;
    constexpr int kLeastGap = 3;
    const double body = std::max(1.0, kBody * *std::max_element(inked.begin(), inked.end()));
    QList<int> starts;
    int lastBodyRow = -kLeastGap - 1;
    for (int row = 0; row < int(inked.size()); ++row) {
        if (inked[row] < body)
            continue;
        if (row - lastBodyRow > kLeastGap)
            starts.append(row);
        lastBodyRow = row;
    }
    return starts;
}

} // namespace

QList<double> textLineCentres(const QImage& source, const QRect& rect, QRgb background)
{
    const QImage image = opaque(source);
    const QRect inside = rect & image.rect();
    const QList<int> inked = inkedRows(image, inside, background);
    if (inked.isEmpty())
        return {};
    const QList<int> starts = bodyStarts(inked);
    QList<double> centres;
    for (qsizetype line = 0; line < starts.size(); ++line) {
        // Each line's rows reach halfway to its neighbours' bodies.
        const int from = line == 0 ? 0 : (starts[line - 1] + starts[line]) / 2;
        const int to =
            line + 1 == starts.size() ? int(inked.size()) : (starts[line] + starts[line + 1]) / 2;
        double weight = 0;
        double sum = 0;
        for (int row = from; row < to; ++row) {
            weight += inked[row];
            sum += double(row) * inked[row];
        }
        centres.append(inside.top() + sum / weight);
    }
    return centres;
}

double linePitch(const QList<double>& centres)
{
    // The last line may be short, or a link's underlined words, which move its middle.
    const qsizetype full = centres.size() > 2 ? centres.size() - 1 : centres.size();
    return full < 2 ? 0 : (centres[full - 1] - centres.first()) / double(full - 1);
}

} // namespace quillon::test
