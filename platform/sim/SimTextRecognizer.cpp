/*
 * Counts each recognize call, then answers from the responder if one is set and from the fixed
 * lines if not; a null image is counted but yields no lines.
 */
#include "platform/sim/SimTextRecognizer.h"

namespace quillon::platform::sim {

void SimTextRecognizer::setLines(std::vector<RecognizedLine> lines)
{
    std::lock_guard guard(m_lock);
    m_lines = std::move(lines);
}

void SimTextRecognizer::setResponder(Responder responder)
{
    std::lock_guard guard(m_lock);
    m_responder = std::move(responder);
}

int SimTextRecognizer::recognitionCount() const
{
    std::lock_guard guard(m_lock);
    return m_recognitions;
}

std::vector<RecognizedLine> SimTextRecognizer::recognize(const QImage& image)
{
    Responder responder;
    {
        std::lock_guard guard(m_lock);
        ++m_recognitions;
        if (image.isNull())
            return {};
        if (!m_responder)
            return m_lines;
        // Called after unlocking, so a responder may use this object's own methods without
        // deadlocking.
        responder = m_responder;
    }
    return responder(image);
}

} // namespace quillon::platform::sim
