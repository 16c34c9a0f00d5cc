#pragma once
// Scripted text recognition: a responder chosen by the test, else the same lines for every image.

#include "platform/TextRecognition.h"

#include <functional>
#include <mutex>

namespace quillon::platform::sim {

class SimTextRecognizer : public TextRecognizer
{
public:
    using Responder = std::function<std::vector<RecognizedLine>(const QImage& image)>;

    void setLines(std::vector<RecognizedLine> lines);
    void setResponder(Responder responder);
    int recognitionCount() const;

    std::vector<RecognizedLine> recognize(const QImage& image) override;

private:
    mutable std::mutex m_lock;
    std::vector<RecognizedLine> m_lines;
    Responder m_responder;
    int m_recognitions = 0;
};

} // namespace quillon::platform::sim
