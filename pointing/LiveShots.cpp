/*
 * Gives each recent event a frame, either one saved at its mouse press or one captured now, and
 * stores it under the event's key. Storing also queues background work that adds the recognised
 * text and swaps the raw image for a JPEG. Reading a shot back uses that result, or recognises the
 * text on the spot if the work is not done yet. The lock covers only access to the shared maps and
 * the stop flag, never a capture, a recognition or a compression, so a shot may be replaced
 * meanwhile and finished work is checked against its capture time.
 */
#include "pointing/LiveShots.h"

#include "core/ProcessExit.h"
#include "platform/JpegImage.h"
#include "recording/ScreenShots.h"

#include <QCoreApplication>

#include <cmath>

namespace quillon {

std::shared_ptr<LiveShots> LiveShots::make()
{
    // The constructor is private, so std::make_shared cannot call it. The object must be owned by
    // a shared_ptr, because store relies on weak_from_this.
    return std::shared_ptr<LiveShots>(new LiveShots());
}

LiveShots::LiveShots()
    : m_queue(std::make_shared<SerialQueue>("quillon.liveshots"))
{
}

LiveShots::~LiveShots()
{
    // The last reference may go on the queue's own thread, which cannot end itself: the main
    // thread ends the queue. Without an application object the process is ending and nothing
    // would run it there, so the queue is left to the end of the process.
    if (QCoreApplication::instance())
        mainExecutor().post([queue = std::move(m_queue)] {});
    else if (&Executor::current() == m_queue.get())
        keepToProcessEnd(std::move(m_queue));
}

std::int64_t LiveShots::milliseconds(double t)
{
    return ScreenShots::milliseconds(t);
}

QString LiveShots::key(const InputEvent& event)
{
    // The key uses the start time even for drags and points: t = 12.3456 gives 12346. Events of
    // one kind within the same millisecond share a shot.
    return InputEvent::rawValue(event.kind) + QLatin1Char('@') +
           QString::number(milliseconds(event.t));
}

double LiveShots::captureTime(const InputEvent& event)
{
    switch (event.kind) {
    case InputEvent::Kind::point:
        return event.endT.value_or(event.t);
    case InputEvent::Kind::drag:
        return event.endT.value_or(event.t) + kDragSettle;
    default:
        return event.t;
    }
}

void LiveShots::captureRecent(const std::vector<InputEvent>& events, const Capture& capture,
                              double now)
{
    {
        std::lock_guard guard(m_lock);
        if (m_stopped || events.empty())
            return;
    }
    const double limit = now - kLookBack;
    std::optional<QImage> captured;
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const InputEvent& event = *it;
        if (event.t < limit)
            break;
        if (event.kind == InputEvent::Kind::move || event.screen)
            continue;
        const double e = captureTime(event);
        // A drag that ended at 10.0 has e = 10.15 and is served by calls from 10.15 up to, but not
        // including, 10.55.
        if (now < e || now - e >= kCaptureWindow)
            continue;
        const QString k = key(event);
        std::optional<Shot> pressShot;
        {
            std::lock_guard guard(m_lock);
            const auto found = m_shots.constFind(k);
            // A stored shot is kept if its capture time is within 0.05 s of e; if the event's end
            // has since moved further, a new shot replaces it.
            if (found != m_shots.constEnd() && std::abs(found->captureT - e) < kSameShot)
                continue;
            if (event.kind == InputEvent::Kind::click) {
                if (auto press = m_presses.find(milliseconds(event.t)); press != m_presses.end()) {
                    // The press frame is moved out and erased, so it serves one click only.
                    pressShot = std::move(press->second);
                    m_presses.erase(press);
                }
            }
        }
        if (pressShot) {
            // store takes m_lock itself and the mutex is not recursive, so the guard above has to
            // be released first.
            store(k, Shot{e, std::nullopt, pressShot->image, std::nullopt});
            continue;
        }
        // One frame serves all events due in this call. If there is none yet, nothing is stored
        // for the remaining events and a later call can still serve them.
        if (!captured) {
            QImage image = capture(e);
            if (image.isNull())
                return;
            captured = std::move(image);
        }
        store(k, Shot{e, std::nullopt, *captured, std::nullopt});
    }
}

void LiveShots::notePress(const QImage& image, double t)
{
    if (image.isNull())
        return;
    std::lock_guard guard(m_lock);
    m_presses[milliseconds(t)] = Shot{t, std::nullopt, image, std::nullopt};
    // The map is ordered by time, so the ninth press pushes out the oldest.
    if (m_presses.size() > std::size_t(kPressLimit))
        m_presses.erase(m_presses.begin());
}

void LiveShots::stop()
{
    std::lock_guard guard(m_lock);
    // Queued work that has not started recognising sees this flag and returns; its shots keep
    // their raw image, which recognizeText can still read.
    m_stopped = true;
    m_presses.clear();
}

void LiveShots::store(const QString& key, Shot shot)
{
    const std::optional<QImage> image = shot.image;
    const double captureT = shot.captureT;
    {
        std::lock_guard guard(m_lock);
        m_shots.insert(key, std::move(shot));
    }
    if (!image)
        return;
    // The weak reference keeps queued work from holding the object alive, and captureT tells
    // finishShot which shot the image belongs to.
    m_queue->post([weak = weak_from_this(), key, captureT, image = *image] {
        if (auto self = weak.lock())
            self->finishShot(key, captureT, image);
    });
}

void LiveShots::finishShot(const QString& key, double captureT, const QImage& image)
{
    {
        std::lock_guard guard(m_lock);
        const auto found = m_shots.constFind(key);
        // Exact comparison works because captureT is a copy of the stored value, not a new
        // calculation.
        if (found == m_shots.constEnd() || found->captureT != captureT || m_stopped)
            return;
    }
    std::vector<platform::RecognizedLine> lines = platform::recognizeTextLines(image);
    // At a quit the recognition gives up at once: its empty lines are not the shot's, and the
    // process is ending around this thread, so nothing more is done.
    if (platform::textRecognitionAbandoned())
        return;
    std::optional<QByteArray> jpeg = jpegData(image, kJpegQuality);
    std::lock_guard guard(m_lock);
    // The lock was released during recognition, so the shot is looked up again and results for a
    // replaced one are dropped.
    const auto found = m_shots.find(key);
    if (found == m_shots.end() || found->captureT != captureT)
        return;
    found->ocr = std::move(lines);
    // The raw image goes only once a JPEG exists, so a failed compression still leaves a picture
    // to read.
    if (jpeg) {
        found->jpeg = std::move(jpeg);
        found->image.reset();
    }
}

std::optional<LiveShots::Recognized> LiveShots::recognizeText(const InputEvent& event)
{
    const QString k = key(event);
    const double e = captureTime(event);
    std::optional<Shot> shot;
    {
        std::lock_guard guard(m_lock);
        const auto found = m_shots.constFind(k);
        if (found == m_shots.constEnd() || std::abs(found->captureT - e) >= kSameShot)
            return std::nullopt;
        shot = *found;
    }
    if (shot->ocr) {
        if (shot->jpeg) {
            const QImage decoded = QImage::fromData(*shot->jpeg, "JPG");
            if (!decoded.isNull())
                return Recognized{decoded, *shot->ocr};
        }
        if (shot->image)
            return Recognized{*shot->image, *shot->ocr};
        return std::nullopt;
    }
    if (!shot->image)
        return std::nullopt;
    // The queue has not finished this shot, so recognition runs on the caller's thread, and the
    // lines are stored for the next read.
    std::vector<platform::RecognizedLine> lines = platform::recognizeTextLines(*shot->image);
    {
        std::lock_guard guard(m_lock);
        if (auto found = m_shots.find(k); found != m_shots.end())
            found->ocr = lines;
    }
    return Recognized{*shot->image, std::move(lines)};
}

std::size_t LiveShots::pressCount() const
{
    std::lock_guard guard(m_lock);
    return m_presses.size();
}

std::optional<LiveShots::Shot> LiveShots::shot(const QString& key) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_shots.constFind(key);
    if (found == m_shots.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace quillon
