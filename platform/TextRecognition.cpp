#include "platform/TextRecognition.h"

#include "core/Text.h"
#include "platform/linux/TesseractRecognizer.h"
#include "platform/sim/SimTextRecognizer.h"

#include <algorithm>
#include <atomic>

namespace quillon::platform {

TextRecognizer& textRecognizer()
{
    return selectFacility<TextRecognizer, sim::SimTextRecognizer, TesseractRecognizer>();
}

namespace {

std::atomic<bool> g_abandoned{false};

} // namespace

void abandonTextRecognition()
{
    g_abandoned = true;
    // Only recognisers that exist: none is started for this.
    TesseractRecognizer::abandonAll();
}

bool textRecognitionAbandoned()
{
    return g_abandoned;
}

std::vector<RecognizedLine> inReadingOrder(std::vector<RecognizedLine> lines)
{
    std::erase_if(lines, [](const RecognizedLine& line) {
        return text::trimSpacesAndTabs(line.text).isEmpty();
    });
    std::stable_sort(lines.begin(), lines.end(),
                     [](const RecognizedLine& a, const RecognizedLine& b) {
                         const double centreA = a.rect.center().y();
                         const double centreB = b.rect.center().y();
                         if (std::abs(centreA - centreB) > kReadingOrderRowTolerance)
                             return centreA < centreB;
                         return a.rect.left() < b.rect.left();
                     });
    return lines;
}

std::vector<RecognizedLine> recognizeTextLines(const QImage& image)
{
    return inReadingOrder(textRecognizer().recognize(image));
}

} // namespace quillon::platform
