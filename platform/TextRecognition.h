#pragma once
// Text recognition on images: the recognised lines of an image with their boxes in image pixels.

#include "platform/Facility.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

namespace quillon::platform {

struct RecognizedLine
{
    QString text;          // exactly as recognised, not trimmed
    QRectF rect;           // image pixels, origin top-left, y downwards
    double confidence = 0; // 0 ... 1
};

class TextRecognizer
{
public:
    virtual ~TextRecognizer() = default;
    // The lines in the recogniser's own order; empty when nothing is recognised or the image
    // cannot be read. Blocks the calling thread; safe to call from several threads at once.
    virtual std::vector<RecognizedLine> recognize(const QImage& image) = 0;
};

// The selected desktop's recogniser.
TextRecognizer& textRecognizer();

// Ends every recognition under way soon, with no lines, and makes later ones find none, for the
// rest of the process: the program is quitting and waits for no screenshot's text.
void abandonTextRecognition();
// Whether abandonTextRecognition() was called: work that recognises in the background stops.
bool textRecognitionAbandoned();

// Lines whose centres are at most this far apart vertically count as one row.
inline constexpr double kReadingOrderRowTolerance = 8;

// The recogniser's lines without the blank ones, in reading order: top to bottom, and left to
// right within a row; ties keep the recogniser's order.
std::vector<RecognizedLine> inReadingOrder(std::vector<RecognizedLine> lines);

// recognize() followed by inReadingOrder().
std::vector<RecognizedLine> recognizeTextLines(const QImage& image);

// Test hook: puts a recogniser in place for one scope.
using ScopedTextRecognizer = ScopedFacility<TextRecognizer>;

} // namespace quillon::platform
