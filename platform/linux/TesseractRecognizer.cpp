#include "platform/linux/TesseractRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QThread>

#include <algorithm>

namespace quillon::platform {

namespace {

// One engine per core at most; each holds the five language models (a few hundred MB).
int largestPool()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

std::unique_ptr<tesseract::TessBaseAPI> startEngine()
{
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    if (engine->Init(nullptr, TesseractRecognizer::languages(), tesseract::OEM_LSTM_ONLY) != 0)
        return nullptr;
    // Screens hold blocks of text in columns; let the engine find them.
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    return engine;
}

} // namespace

// The first engine is started here, not on first use: tesseract builds its process-wide dictionary
// cache while an engine starts, and a cache built during this constructor outlives this object at
// exit, so a process-wide recognizer returns its engines' dictionaries to a cache that still exists.
TesseractRecognizer::TesseractRecognizer()
{
    if (auto engine = startEngine())
        m_idle.push_back(std::move(engine));
}

TesseractRecognizer::~TesseractRecognizer() = default;

const char* TesseractRecognizer::languages()
{
    return "eng+chi_sim+chi_tra+jpn+kor";
}

std::unique_ptr<tesseract::TessBaseAPI> TesseractRecognizer::borrow()
{
    std::unique_lock guard(m_lock);
    m_returned.wait(guard, [this] { return !m_idle.empty() || m_lent < largestPool(); });
    ++m_lent;
    if (!m_idle.empty()) {
        auto engine = std::move(m_idle.back());
        m_idle.pop_back();
        return engine;
    }
    guard.unlock();
    auto engine = startEngine();
    if (!engine) {
        std::lock_guard again(m_lock);
        --m_lent;
        m_returned.notify_one();
    }
    return engine;
}

void TesseractRecognizer::giveBack(std::unique_ptr<tesseract::TessBaseAPI> engine)
{
    std::lock_guard guard(m_lock);
    --m_lent;
    engine->Clear();
    m_idle.push_back(std::move(engine));
    m_returned.notify_one();
}

std::vector<RecognizedLine> TesseractRecognizer::recognize(const QImage& image)
{
    if (image.isNull())
        return {};
    auto engine = borrow();
    if (!engine)
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    engine->SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    std::vector<RecognizedLine> lines;
    if (engine->Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(engine->GetIterator());
        if (it) {
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!text || !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    continue;
                QString line = QString::fromUtf8(text.get());
                // Tesseract ends every line with a line feed.
                while (line.endsWith(QLatin1Char('\n')))
                    line.chop(1);
                lines.push_back({line, QRectF(left, top, right - left, bottom - top),
                                 std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0, 0.0, 1.0)});
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
    }
    giveBack(std::move(engine));
    return lines;
}

} // namespace quillon::platform
