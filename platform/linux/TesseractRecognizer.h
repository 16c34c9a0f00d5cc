#pragma once
// Text recognition with tesseract, reading English, Simplified and Traditional Chinese, Japanese
// and Korean at once. Engines are expensive to start, so a few are kept and lent to callers.

#include "platform/TextRecognition.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace quillon::platform {

class TesseractRecognizer : public TextRecognizer
{
public:
    TesseractRecognizer();
    ~TesseractRecognizer() override;

    std::vector<RecognizedLine> recognize(const QImage& image) override;

    // The data sets every engine loads, as tesseract names them.
    static const char* languages();

private:
    std::unique_ptr<tesseract::TessBaseAPI> borrow();
    void giveBack(std::unique_ptr<tesseract::TessBaseAPI> engine);

    // m_lock guards m_idle and m_lent.
    std::mutex m_lock;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<tesseract::TessBaseAPI>> m_idle;
    int m_lent = 0;
};

} // namespace quillon::platform
