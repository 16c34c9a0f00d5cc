/*
 * Turns requests for still captures into JPEG files on the worker pool. A request is counted in
 * m_pending under m_lock, waits out its delay, is held until prepare() has finished, and then
 * performCapture() captures, scales, writes and lowers the count that finish() polls. Lit captures
 * take the same path but are also listed per display, so that reuseLit() can copy one or leave an
 * alias for performCapture() to settle. Decisions are made under the lock and carried out after it
 * is released.
 */
#include "recording/ScreenShots.h"

#include "core/Clock.h"
#include "core/Executor.h"
#include "core/Files.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr double kMaxLongEdge = 1920;
const QString kLitKind = QStringLiteral("lit");
// Must equal kLitKind plus the dash that shotName() inserts. Lit captures are recognised by this
// prefix alone, so a plain capture must not get a name that starts with it.
const QString kLitPrefix = QStringLiteral("lit-");
// How long a finish waits for the captures in flight, and how often it looks.
constexpr double kFinishWait = 3.0;
constexpr double kFinishPoll = 0.05;

std::int64_t evenTruncated(double value)
{
    return std::int64_t(value) & ~std::int64_t(1);
}

Status writeJpeg(const QImage& image, const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", ScreenShots::kJpegQuality))
        return Error{ErrorKind::Malformed, QStringLiteral("the image could not be encoded")};
    return writeAtomically(path, bytes);
}

// Captures come at the display's own size; the file is at the capture size.
QImage fitted(const QImage& image, const OtherScreen& screen)
{
    if (image.size() == screen.pixelSize)
        return image;
    return image.scaled(screen.pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Uses the display's own scale unless that takes the longer side past 1920. Bounds of 1024 × 768
// at scale 2 are capped at 1.875 and give 1920 × 1440; 1366 × 768 at scale 1 stays as it is.
QSize OtherScreen::capturePixelSize(const platform::DisplayInfo& display)
{
    const double width = display.bounds.width();
    const double height = display.bounds.height();
    const double longer = std::max(width, height);
    const double cap = longer <= 1 ? kMaxLongEdge : kMaxLongEdge / longer;
    const double scale = std::min(display.scale, cap);
    return QSize(int(evenTruncated(width * scale)), int(evenTruncated(height * scale)));
}

std::vector<OtherScreen> OtherScreen::list(std::optional<platform::DisplayId> excluding)
{
    std::vector<OtherScreen> screens;
    for (const platform::DisplayInfo& display : platform::displays().list()) {
        // Odd geometry (zero, NaN, huge) from a virtual display is skipped rather than trusted.
        if (display.id == excluding || !platform::hasUsableGeometry(display))
            continue;
        const QSize size = capturePixelSize(display);
        if (size.isEmpty())
            continue;
        screens.push_back({display.id, display.bounds, display.name, size});
    }
    return numberDuplicateNames(std::move(screens));
}

// Names are counted before any is changed, so a name held by one display stays plain. Two displays
// called "Screen" with left edges at 1920 and 0 become "Screen 2" and "Screen 1".
std::vector<OtherScreen> OtherScreen::numberDuplicateNames(std::vector<OtherScreen> screens)
{
    QHash<QString, int> counts;
    for (const OtherScreen& screen : screens)
        ++counts[screen.name];
    std::stable_sort(screens.begin(), screens.end(),
                     [](const OtherScreen& a, const OtherScreen& b) {
                         return a.bounds.left() < b.bounds.left();
                     });
    QHash<QString, int> numbers;
    for (OtherScreen& screen : screens)
        if (counts.value(screen.name) > 1)
            screen.name += QLatin1Char(' ') + QString::number(++numbers[screen.name]);
    return screens;
}

std::shared_ptr<ScreenShots> ScreenShots::make(const QString& sessionFolder,
                                               std::vector<OtherScreen> screens)
{
    std::shared_ptr<ScreenShots> shots(new ScreenShots(sessionFolder, std::move(screens)));
    if (!shots->m_screens.empty()) {
        QDir().mkpath(QDir(sessionFolder).filePath(SessionFiles::kStillScreens));
        std::weak_ptr<ScreenShots> weak = shots;
        pool().post([weak] {
            if (auto self = weak.lock())
                self->prepare();
        });
    } else {
        shots->m_ready = true;
    }
    return shots;
}

ScreenShots::ScreenShots(const QString& sessionFolder, std::vector<OtherScreen> screens)
    : m_folder(sessionFolder)
    , m_screens(std::move(screens))
{
}

QString ScreenShots::shotName(const QString& kind, double seconds)
{
    return kind + QLatin1Char('-') + QString::number(milliseconds(seconds));
}

// The slack pushes away from zero on both sides, so −1.0005 s gives −1001, while 1.0004 s stays at
// 1000.
std::int64_t ScreenShots::milliseconds(double seconds)
{
    // Far below a millisecond's rounding step, far above a double's error at event times.
    constexpr double kDecimalSlack = 1e-7;
    const double scaled = seconds * 1000;
    return std::llround(scaled + std::copysign(kDecimalSlack, scaled));
}

QString ScreenShots::fileOf(const QString& name) const
{
    return QDir(m_folder).filePath(SessionFiles::kStillScreens + QLatin1Char('/') + name +
                                   QStringLiteral(".jpg"));
}

void ScreenShots::removeLitFiles(const QString& sessionFolder)
{
    // A ".screens" link would have us delete files of the folder it points to.
    if (!SessionFiles::hasSessionSubfolder(sessionFolder, SessionFiles::kStillScreens))
        return;
    QDir screens(QDir(sessionFolder).filePath(SessionFiles::kStillScreens));
    for (const QString& entry : screens.entryList(QDir::Files | QDir::System | QDir::Hidden))
        if (entry.startsWith(kLitPrefix))
            QFile::remove(screens.filePath(entry));
}

void ScreenShots::prepare()
{
    // The displays that exist now can be captured; each is captured once before the first real
    // capture runs, so that one does not pay the first capture's start-up.
    QSet<platform::DisplayId> capturable;
    const auto displays = platform::displays().list();
    for (const OtherScreen& screen : m_screens)
        for (const platform::DisplayInfo& display : displays)
            if (display.id == screen.id && platform::hasUsableGeometry(display))
                capturable.insert(screen.id);
    {
        std::lock_guard guard(m_lock);
        m_capturable = capturable;
    }
    for (const OtherScreen& screen : m_screens)
        if (capturable.contains(screen.id))
            platform::displays().capture(screen.id, platform::CaptureOptions{});
    std::vector<std::function<void()>> waiting;
    {
        // Setting the flag and taking the list in one locked step leaves no gap: earlier work is
        // in the list, later work sees the flag and runs itself.
        std::lock_guard guard(m_lock);
        m_ready = true;
        waiting.swap(m_waitingForReady);
    }
    // Run after the lock is released, because performCapture() takes the same non-recursive mutex.
    for (auto& work : waiting)
        work();
}

void ScreenShots::whenReady(std::function<void()> work)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_ready) {
            m_waitingForReady.push_back(std::move(work));
            return;
        }
    }
    work();
}

// The stop check and the count share one lock, so after stop() an unforced request can no longer
// raise m_pending. Counting before the delay lets finish() see requests that are still waiting.
void ScreenShots::capture(const QString& name, const OtherScreen& screen, double delay, bool force)
{
    {
        std::lock_guard guard(m_lock);
        if (m_stopped && !force)
            return;
        ++m_pending;
    }
    startCapture(name, screen, delay);
}

void ScreenShots::startCapture(const QString& name, const OtherScreen& screen, double delay)
{
    std::weak_ptr<ScreenShots> weak = weak_from_this();
    pool().postAfter(Seconds(std::max(0.0, delay)), [weak, name, screen] {
        auto self = weak.lock();
        if (!self)
            return;
        // Weak again: this work may sit in the object's own m_waitingForReady, where a strong
        // reference would keep the object alive.
        self->whenReady([weak, name, screen] {
            if (auto again = weak.lock())
                again->performCapture(name, screen);
        });
    });
}

void ScreenShots::performCapture(const QString& name, const OtherScreen& screen)
{
    bool capturable = false;
    {
        std::lock_guard guard(m_lock);
        capturable = m_capturable.contains(screen.id);
    }
    QImage image;
    if (capturable)
        image = platform::displays().capture(screen.id, platform::CaptureOptions{});
    // A display that gave no image counts as NotFound and stays out of m_writeFailures, which
    // lists images that were captured but could not be encoded or written.
    const Status written = image.isNull() ? Status(Error{ErrorKind::NotFound, {}})
                                          : writeJpeg(fitted(image, screen), fileOf(name));
    if (!written) {
        QStringList aliases;
        {
            // Marking the outcome and taking the aliases in one locked step means that reuseLit()
            // either added its alias in time or sees the outcome itself.
            std::lock_guard guard(m_lock);
            m_failed.insert(name);
            if (!image.isNull())
                m_writeFailures << name + QStringLiteral(": ") + written.error().message;
            aliases = m_aliases.take(name);
        }
        // Every event that counted on this capture gets one of its own, even after the stop.
        for (const QString& alias : aliases)
            capture(alias, screen, 0, true);
    } else {
        const QString target = fileOf(name);
        bool discard = false;
        QStringList aliases;
        {
            std::lock_guard guard(m_lock);
            m_written.insert(name);
            // A lit capture that ends after the stop deletes its own file, as the sweep in
            // cancel() or finish() may already have run. One pruned while in flight goes too.
            if (name.startsWith(kLitPrefix))
                discard = m_stopped || m_discard.contains(name);
            aliases = m_aliases.take(name);
        }
        // The copies come before the removal below, so events waiting on a pruned capture still
        // get their file.
        for (const QString& alias : aliases)
            QFile::copy(target, fileOf(alias));
        if (discard)
            QFile::remove(target);
    }
    // Lowered last: the forced captures above have already raised the count, so finish() cannot
    // see zero between a failed capture and its replacements.
    std::lock_guard guard(m_lock);
    --m_pending;
}

// An eleventh capture pushes out the display's oldest. If that one's file is written, it is
// deleted below; otherwise its name goes to m_discard, and a capture still in flight removes its
// file itself after serving its aliases.
void ScreenShots::captureLit(const OtherScreen& screen, double time)
{
    const QString name = shotName(kLitKind, time);
    QStringList deleteNow;
    {
        std::lock_guard guard(m_lock);
        if (m_stopped)
            return;
        auto& list = m_lit[screen.id];
        list.emplace_back(time, name);
        for (const QString& dropped : pruneLits(list)) {
            if (m_written.contains(dropped) && !m_aliases.contains(dropped))
                deleteNow << dropped;
            else
                m_discard.insert(dropped);
        }
        ++m_pending;
    }
    for (const QString& dropped : deleteNow)
        QFile::remove(fileOf(dropped));
    startCapture(name, screen, 0);
}

// False tells the caller to take a capture of its own. While the lit capture is in flight the name
// becomes its alias, and true then means that performCapture() will copy the file or, after a
// failure, start a fresh capture.
bool ScreenShots::reuseLit(const QString& name, const OtherScreen& screen, double time)
{
    QString copyFrom;
    {
        std::lock_guard guard(m_lock);
        const auto found = m_lit.constFind(screen.id);
        if (found == m_lit.constEnd())
            return false;
        const std::optional<QString> entry = litFor(*found, time);
        if (!entry)
            return false;
        const QString& lit = *entry;
        if (m_failed.contains(lit))
            return false;
        if (!m_written.contains(lit)) {
            m_aliases[lit].append(name);
            return true;
        }
        copyFrom = lit;
    }
    QFile::copy(fileOf(copyFrom), fileOf(name));
    return true;
}

QStringList ScreenShots::writeFailures() const
{
    std::lock_guard guard(m_lock);
    return m_writeFailures;
}

QStringList ScreenShots::pruneLits(LitList& list)
{
    QStringList dropped;
    while (list.size() > std::size_t(kLitPerDisplay)) {
        dropped << list.front().second;
        list.erase(list.begin());
    }
    return dropped;
}

// Searches from the newest end. For time 5.00 the limit is 5.02, so among 4.90, 5.01 and 5.03 the
// last is passed over and 5.01 is chosen.
std::optional<QString> ScreenShots::litFor(const LitList& list, double time)
{
    const auto entry = std::find_if(list.rbegin(), list.rend(), [time](const auto& lit) {
        return lit.first <= time + kLitReuseWindow;
    });
    if (entry == list.rend())
        return std::nullopt;
    return entry->second;
}

void ScreenShots::stop()
{
    std::lock_guard guard(m_lock);
    m_stopped = true;
}

// Does not wait. The flag is set before the sweep, so that a lit capture finishing afterwards
// removes its own file.
void ScreenShots::cancel()
{
    stop();
    removeLitFiles(m_folder);
}

// The object must outlive the returned task, which uses members after each wait. Stopping first
// keeps new unforced requests from prolonging it; when the time runs out the sweep goes ahead, and
// late lit captures delete their own files.
Task<void> ScreenShots::finish()
{
    stop();
    const double deadline = currentClock().uptime() + kFinishWait;
    while (pending() > 0 && currentClock().uptime() < deadline)
        co_await after(Seconds(kFinishPoll));
    removeLitFiles(m_folder);
}

std::int64_t ScreenShots::pending() const
{
    std::lock_guard guard(m_lock);
    return m_pending;
}

bool ScreenShots::isStopped() const
{
    std::lock_guard guard(m_lock);
    return m_stopped;
}

} // namespace quillon
