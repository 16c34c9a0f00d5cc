#pragma once
// What a user sees of a rectangle of pixels: its background (the colour most of it has), the ink
// that stands out most from that background, and the contrast between the two as the web's
// accessibility guidelines define it (1 to 21).

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

namespace quillon::test {

// Relative luminance of an opaque colour, 0 to 1.
double luminance(QRgb colour);
// (lighter + 0.05) / (darker + 0.05).
double contrast(QRgb one, QRgb other);

struct InkOnBackground
{
    QRgb background = 0;
    QRgb ink = 0;
    double contrast = 1;
};

// The rectangle's most common colour, and the pixel of it that differs most from that colour.
InkOnBackground inkOnBackground(const QImage& image, const QRect& rect);
// The most common colour of the band `width` pixels wide around the rectangle, inside the image.
QRgb surrounding(const QImage& image, const QRect& rect, int width);
// The pixel of the rectangle that differs most from `background`, and its contrast.
InkOnBackground inkAgainst(const QImage& image, const QRect& rect, QRgb background);

// The middle of each line of text in the rectangle, in rows of the image: the mean row of its ink
// against the background, which many glyphs make steady. A line reaches halfway to its
// neighbours' bodies (the rows holding many strokes); a last line too short to hold many may go
// uncounted.
QList<double> textLineCentres(const QImage& image, const QRect& rect, QRgb background);
// The mean distance between the lines' middles, leaving out the last of three or more (it may be
// short, or underlined); 0 for fewer than two lines.
double linePitch(const QList<double>& centres);

} // namespace quillon::test
