#pragma once
// Text recognition with tesseract, reading English, Simplified and Traditional Chinese, Japanese
// and Korean at once. Engines are expensive to start, so a few are kept and lent to callers.

#include "core/Executor.h"
#include "platform/TextRecognition.h"

#include <atomic>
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
    // Far beyond the second or two a full screenshot takes, even on a slow machine under load or
    // in a sanitizer build: an image that takes longer gives no lines rather than holding up its
    // session.
    static constexpr Seconds kRecognitionLimit{120.0};

    explicit TesseractRecognizer(Seconds limit = kRecognitionLimit);
    ~TesseractRecognizer() override;

    std::vector<RecognizedLine> recognize(const QImage& image) override;

    // Recognitions under way end at the engine's next check (within milliseconds) with no
    // lines, and later ones find none.
    void abandon();
    // abandon() for every recogniser of the process: the program is quitting.
    static void abandonAll();

    // The data sets every engine loads, as tesseract names them.
    static const char* languages();

private:
    std::unique_ptr<tesseract::TessBaseAPI> borrow();
    void giveBack(std::unique_ptr<tesseract::TessBaseAPI> engine);

    const Seconds m_limit;
    std::atomic<bool> m_abandoned{false};
    // m_lock guards m_idle and m_lent.
    std::mutex m_lock;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<tesseract::TessBaseAPI>> m_idle;
    int m_lent = 0;
};

} // namespace quillon::platform
