#pragma once
// Text recognition with tesseract, reading English, Simplified and Traditional Chinese, Japanese
// and Korean at once, or the data sets asked for. Engines are expensive to start, so a few are
// kept and lent to callers.

#include "core/Executor.h"
#include "core/SharedResult.h"
#include "platform/TextRecognition.h"

#include <atomic>
#include <deque>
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

    // The data sets every engine loads, as tesseract names them: all of those the program reads.
    static constexpr const char* kEveryLanguage = "eng+chi_sim+chi_tra+jpn+kor";

    explicit TesseractRecognizer(Seconds limit = kRecognitionLimit,
                                 const char* languages = kEveryLanguage);
    ~TesseractRecognizer() override;

    std::vector<RecognizedLine> recognize(const QImage& image) override;

    // Recognitions under way end at the engine's next check (within milliseconds) with no
    // lines, and later ones find none.
    void abandon();
    // abandon() for every recogniser of the process: the program is quitting.
    static void abandonAll();

private:
    using Turn = std::shared_ptr<SharedResult<void>>;

    // An idle engine, a new one while the pool has room, or none when neither comes within the
    // recognition's limit.
    std::unique_ptr<tesseract::TessBaseAPI> borrow();
    void giveBack(std::unique_ptr<tesseract::TessBaseAPI> engine);
    // With m_lock held, after an engine came back or a lent place was freed.
    void returnedLocked();

    const Seconds m_limit;
    const char* const m_languages;
    std::atomic<bool> m_abandoned{false};
    // m_lock guards m_idle, m_lent, m_waiting and m_drained.
    std::mutex m_lock;
    std::vector<std::unique_ptr<tesseract::TessBaseAPI>> m_idle;
    int m_lent = 0;
    // Borrowers waiting for an engine, first come first served: each is told when one is back.
    std::deque<Turn> m_waiting;
    // Settled once nothing is lent, while the destructor waits for that.
    Turn m_drained;
};

} // namespace quillon::platform
