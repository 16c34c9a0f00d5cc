#include "platform/linux/TesseractRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <QThread>

#include <algorithm>
#include <set>

#include <omp.h>

namespace quillon::platform {

namespace {

// One engine per core at most; each holds the five language models (a few hundred MB).
int largestPool()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

std::unique_ptr<tesseract::TessBaseAPI> startEngine(const char* languages)
{
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    if (engine->Init(nullptr, languages, tesseract::OEM_LSTM_ONLY) != 0)
        return nullptr;
    // Screens hold blocks of text in columns; let the engine find them.
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    return engine;
}

// Tesseract splits a recognition over an OpenMP team as wide as the machine, whose threads spin
// at every barrier: on a busy machine, with reads running at once, one read then takes tens of
// seconds instead of one. With dynamic teams the runtime sizes each team by the load instead.
// The setting belongs to the calling thread, so each reading thread makes it once.
void sizeTeamsByLoad()
{
    thread_local const bool sized = [] {
        omp_set_dynamic(1);
        return true;
    }();
    (void)sized;
}

// An abandoned recognition ends at the engine's next check, within milliseconds.
constexpr std::chrono::seconds kEngineReturnLimit{5};

std::mutex g_liveLock;
// Every recogniser of the process, for abandonAll(); guarded by g_liveLock.
std::set<TesseractRecognizer*>& liveRecognizers()
{
    static auto* live = new std::set<TesseractRecognizer*>;
    return *live;
}

// The engine asks this between words.
bool isAbandoned(void* flag, int /*words*/)
{
    return static_cast<const std::atomic<bool>*>(flag)->load();
}

} // namespace

// The first engine is started here, not on first use: tesseract builds its process-wide dictionary
// cache while an engine starts, and a cache built during this constructor outlives this object at
// exit, so a process-wide recognizer returns its engines' dictionaries to a cache that still
// exists.
TesseractRecognizer::TesseractRecognizer(Seconds limit, const char* languages)
    : m_limit(limit)
    , m_languages(languages)
{
    if (auto engine = startEngine(m_languages))
        m_idle.push_back(std::move(engine));
    std::lock_guard guard(g_liveLock);
    liveRecognizers().insert(this);
}

// A recogniser that goes while a recognition runs (the process-wide one at exit, with work still
// on the pool) stops it and waits for its engine to come back, so nothing touches it afterwards.
TesseractRecognizer::~TesseractRecognizer()
{
    {
        std::lock_guard guard(g_liveLock);
        liveRecognizers().erase(this);
    }
    abandon();
    Turn drained;
    {
        std::lock_guard guard(m_lock);
        if (m_lent == 0)
            return;
        drained = m_drained = std::make_shared<SharedResult<void>>();
    }
    // Engines come back on the threads that borrowed them.
    drained->waitFor(kEngineReturnLimit);
}

void TesseractRecognizer::abandon()
{
    m_abandoned = true;
}

void TesseractRecognizer::abandonAll()
{
    std::lock_guard guard(g_liveLock);
    for (TesseractRecognizer* recognizer : liveRecognizers())
        recognizer->abandon();
}

std::unique_ptr<tesseract::TessBaseAPI> TesseractRecognizer::borrow()
{
    const double deadline = currentClock().uptime() + m_limit.count();
    std::unique_lock guard(m_lock);
    while (m_idle.empty() && m_lent >= largestPool()) {
        const Turn turn = m_waiting.emplace_back(std::make_shared<SharedResult<void>>());
        guard.unlock();
        // Engines come back on the threads that borrowed them.
        const bool told = turn->waitFor(Seconds(deadline - currentClock().uptime()));
        guard.lock();
        if (!told) {
            const auto waiting = std::find(m_waiting.begin(), m_waiting.end(), turn);
            if (waiting != m_waiting.end())
                m_waiting.erase(waiting);
            else
                returnedLocked(); // told just as the wait ended: the next borrower's turn
            return nullptr;
        }
    }
    ++m_lent;
    if (!m_idle.empty()) {
        auto engine = std::move(m_idle.back());
        m_idle.pop_back();
        return engine;
    }
    guard.unlock();
    auto engine = startEngine(m_languages);
    if (!engine) {
        std::lock_guard again(m_lock);
        --m_lent;
        returnedLocked();
    }
    return engine;
}

void TesseractRecognizer::giveBack(std::unique_ptr<tesseract::TessBaseAPI> engine)
{
    std::lock_guard guard(m_lock);
    --m_lent;
    engine->Clear();
    m_idle.push_back(std::move(engine));
    returnedLocked();
}

void TesseractRecognizer::returnedLocked()
{
    if (!m_waiting.empty()) {
        m_waiting.front()->succeed();
        m_waiting.pop_front();
    }
    if (m_lent == 0 && m_drained)
        m_drained->succeed();
}

std::vector<RecognizedLine> TesseractRecognizer::recognize(const QImage& image)
{
    if (image.isNull() || m_abandoned)
        return {};
    auto engine = borrow();
    if (!engine)
        return {};
    sizeTeamsByLoad();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    engine->SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = isAbandoned;
    monitor.cancel_this = &m_abandoned;
    monitor.set_deadline_msecs(int(m_limit.count() * 1000));
    std::vector<RecognizedLine> lines;
    // A cancelled or late recognition reports failure: its partial lines are not used.
    if (engine->Recognize(&monitor) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(engine->GetIterator());
        if (it) {
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!text ||
                    !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    continue;
                QString line = QString::fromUtf8(text.get());
                // Tesseract ends every line with a line feed.
                while (line.endsWith(QLatin1Char('\n')))
                    line.chop(1);
                lines.push_back(
                    {line, QRectF(left, top, right - left, bottom - top),
                     std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0, 0.0, 1.0)});
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
    }
    giveBack(std::move(engine));
    return lines;
}

} // namespace quillon::platform
