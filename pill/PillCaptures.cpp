// The pill's capture count and caption while recording. The input tracker hands over only the
// recent window of events, so the count is what left the window for good (settled) plus what
// the session would list out of the window now; each event is counted and pulsed once, by id.

#include "pill/PillController.h"

#include "core/Clock.h"
#include "core/Executor.h"
#include "pill/CaptureCaption.h"
#include "platform/Displays.h"
#include "session/PostProcessor.h"

#include <algorithm>

namespace quillon::pill {

namespace {

// Distances between captures are judged on the display scaled so its longer side is at most
// this many pixels, as the session's screenshots are.
constexpr double kListingLongestSide = 1920;
constexpr double kUnknownDisplayScale = 2;

double eventTime(const InputEvent& event)
{
    return event.endT.value_or(event.t);
}

} // namespace

double PillController::listingScale(const QRectF& bounds)
{
    // The display list is read once per recorded display, not on every window change.
    if (m_scaleBounds != bounds) {
        m_scaleBounds = bounds;
        m_scale = kUnknownDisplayScale;
        for (const platform::DisplayInfo& display : platform::displays().list())
            if (display.bounds == bounds)
                m_scale = display.scale;
    }
    return std::min(m_scale, kListingLongestSide / std::max(bounds.width(), bounds.height()));
}

void PillController::noteCapture(const std::vector<InputEvent>& window, double since,
                                 const QRectF& displayBounds)
{
    if (m_model.phase.kind != PillPhase::Kind::recording || displayBounds.width() <= 0 ||
        displayBounds.height() <= 0)
        return;
    const double scale = listingScale(displayBounds);
    const std::vector<int> listed = PostProcessor::listedEvents(
        window, displayBounds.width() * scale, displayBounds.height() * scale);
    std::vector<int> fresh;
    for (int index : listed) {
        const std::optional<std::int64_t>& id = window[size_t(index)].id;
        if (!id || !m_settledIDs.contains(*id))
            fresh.push_back(index);
    }

    // What left the window counts on only when it is older than the window's start; an event
    // that vanished while newer was replaced (a click taking a pointing's place) and is gone.
    std::set<std::int64_t> current;
    for (const InputEvent& event : window)
        if (event.id)
            current.insert(*event.id);
    for (auto entry = m_windowListed.begin(); entry != m_windowListed.end();) {
        if (current.contains(entry->first)) {
            ++entry;
            continue;
        }
        if (entry->second.at < since) {
            if (entry->second.listed)
                ++m_settledCaptures;
            m_settledIDs.insert(entry->first);
        }
        entry = m_windowListed.erase(entry);
    }
    for (const InputEvent& event : window)
        if (event.id && !m_settledIDs.contains(*event.id))
            m_windowListed[*event.id] = {false, eventTime(event)};
    for (int index : fresh)
        if (const std::optional<std::int64_t>& id = window[size_t(index)].id)
            m_windowListed[*id].listed = true;

    const int total = int(fresh.size()) + m_settledCaptures;
    if (m_model.captures != total) {
        m_model.captures = total;
        m_model.changed();
    }
    if (!fresh.empty() && window[size_t(fresh.back())].id)
        captionCapture(window[size_t(fresh.back())]);
}

void PillController::captionCapture(const InputEvent& event)
{
    const std::int64_t id = *event.id;
    const QString text = captionText(event);
    if (!m_capturedIDs.contains(id)) {
        m_capturedIDs.insert(id);
        ++m_model.capturePulse;
        m_captionID = id;
        m_model.captureCaption = text;
        m_model.changed();
        hideCaptionAfter(kCaptionLife);
        return;
    }
    // The same capture with a more precise description (its element's name was read).
    if (m_captionID != id || !m_model.captureCaption || *m_model.captureCaption == text)
        return;
    m_model.captureCaption = text;
    m_model.changed();
    if (m_captionHideAt - currentClock().uptime() < kCaptionNameLinger)
        hideCaptionAfter(kCaptionNameLinger);
}

void PillController::hideCaptionAfter(double seconds)
{
    m_captionHideAt = currentClock().uptime() + seconds;
    m_captionHide = Timer::once(mainExecutor(), Seconds(seconds), [self = weak()] {
        auto controller = self.lock();
        if (!controller)
            return;
        controller->m_captionID.reset();
        if (controller->m_model.captureCaption) {
            controller->m_model.captureCaption.reset();
            controller->m_model.changed();
        }
    });
}

void PillController::clearCaption()
{
    m_captionID.reset();
    m_captionHide.cancel();
    if (m_model.captureCaption) {
        m_model.captureCaption.reset();
        m_model.changed();
    }
}

void PillController::resetCaptures()
{
    clearCaption();
    m_capturedIDs.clear();
    m_settledCaptures = 0;
    m_settledIDs.clear();
    m_windowListed.clear();
    if (m_model.captures != 0) {
        m_model.captures = 0;
        m_model.changed();
    }
}

} // namespace quillon::pill
