// The tracker's life: start, refresh, the frame tick per pointer mode, the hold spans, the pill's
// capture counter and the stop.

#include "pointing/InputTracker.h"

#include <algorithm>

namespace quillon {

namespace {

bool contains(const QRectF& r, QPointF p)
{
    return r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom();
}

} // namespace

std::shared_ptr<InputTracker> InputTracker::make(Desktop desktop)
{
    return std::shared_ptr<InputTracker>(new InputTracker(std::move(desktop)));
}

InputTracker::~InputTracker()
{
    if (!m_monitors.empty())
        m_desktop.removeMonitors(m_monitors);
}

double InputTracker::timeNow() const
{
    return m_desktop.now() - m_t0;
}

QPointF InputTracker::pointerNow() const
{
    return m_desktop.pointer().value_or(QPointF(0, 0));
}

std::optional<int> InputTracker::screenIndex(QPointF p) const
{
    if (contains(m_bounds, p))
        return std::nullopt;
    for (size_t i = 0; i < m_others.size(); ++i) {
        if (contains(m_others[i].screen.bounds, p))
            return int(i);
    }
    return std::nullopt;
}

bool InputTracker::onDisplay(QPointF p) const
{
    return contains(m_bounds, p) || screenIndex(p).has_value();
}

QPointF InputTracker::fraction(std::optional<int> index, QPointF p) const
{
    const QRectF r = index ? m_others[size_t(*index)].screen.bounds : m_bounds;
    const double width = r.width() > 0 ? r.width() : 1;
    const double height = r.height() > 0 ? r.height() : 1;
    return {(p.x() - r.left()) / width, (p.y() - r.top()) / height};
}

LaserOverlay* InputTracker::overlayOf(std::optional<int> index) const
{
    return index ? m_others[size_t(*index)].overlay.get() : m_overlay.get();
}

void InputTracker::applyActivity(LaserOverlay& overlay) const
{
    overlay.setActive(m_desktop.pointerEffect());
}

void InputTracker::start(std::shared_ptr<LaserOverlay> overlay, std::vector<Display> others,
                         double t0, QRectF bounds)
{
    m_t0 = t0;
    m_bounds = bounds;
    m_others = std::move(others);
    for (const Display& other : m_others) {
        if (other.overlay)
            applyActivity(*other.overlay);
    }
    m_events.clear();
    m_axResults.clear();
    m_nextID = 0;
    m_lastMove.reset();

    m_trusted = m_desktop.trusted();
    if (m_trusted) {
        std::vector<qint64> seen;
        for (const Windows::Info& window : m_desktop.windows()) {
            if (std::find(seen.begin(), seen.end(), window.pid) != seen.end())
                continue;
            seen.push_back(window.pid);
            m_desktop.prepareWebAccess(window.pid);
        }
    }

    m_mode = m_desktop.pointerMode();
    if (m_mode == PointerMode::hold) {
        m_hold = m_desktop.makeHoldDetector();
        const std::weak_ptr<InputTracker> weak = weak_from_this();
        m_hold->onStart = [weak](double) {
            if (auto self = weak.lock())
                self->m_holdSamples.clear();
        };
        m_hold->onEnd = [weak](double t) {
            if (auto self = weak.lock())
                self->holdEnded(t);
        };
        m_hold->onCancel = [weak](double) {
            if (auto self = weak.lock())
                self->m_holdSamples.clear();
        };
    }

    const std::weak_ptr<InputTracker> weak = weak_from_this();
    m_monitors = m_desktop.installMonitors(m_mode, [weak](const MonitoredEvent& event) {
        if (auto self = weak.lock())
            self->dispatch(event);
    });
    m_timer = Timer::repeating(mainExecutor(), Seconds(kMoveInterval), [weak] {
        if (auto self = weak.lock())
            self->tick();
    });

    m_overlay = std::move(overlay);
    if (m_overlay)
        applyActivity(*m_overlay);

    m_pointing.sensitivity = m_desktop.sensitivity();
    m_pointing.flush({.reset = true});
    m_pointing.onPoint = [weak](const PointingGesture& gesture) {
        if (auto self = weak.lock())
            self->point(gesture);
    };
    m_ticker = FrameTicker::make(screenWithDisplayBounds(m_bounds), [weak] {
        if (auto self = weak.lock())
            self->frameTick();
    });
}

void InputTracker::refresh()
{
    m_pointing.sensitivity = m_desktop.sensitivity();
    auto refreshOne = [this](LaserOverlay* overlay) {
        if (!overlay)
            return;
        applyActivity(*overlay);
        overlay->refreshColors();
    };
    refreshOne(m_overlay.get());
    for (const Display& other : m_others)
        refreshOne(other.overlay.get());
}

void InputTracker::updateTrails(bool lit, std::optional<int> key, QPointF p, double t)
{
    if (m_overlay)
        m_overlay->updateTrail(lit && key == -1, p, t);
    for (size_t i = 0; i < m_others.size(); ++i) {
        if (m_others[i].overlay)
            m_others[i].overlay->updateTrail(lit && key == int(i), p, t);
    }
}

void InputTracker::frameTick()
{
    if (m_stopped)
        return;
    const double t = timeNow();
    const QPointF p = pointerNow();
    const std::optional<int> index = screenIndex(p);
    const std::optional<int> key = contains(m_bounds, p) ? std::optional<int>(-1) : index;
    const bool continuous = !m_lastScreenKey || (key && *key == *m_lastScreenKey);
    m_lastScreenKey = key;

    bool lit = false;
    switch (m_mode) {
    case PointerMode::automatic:
        if (m_mouseIsDown)
            m_pointing.flush({.ending = PointingTracker::Ending::cut});
        m_pointing.add(p, t, key.has_value() && continuous);
        lit = m_pointing.isLit();
        break;
    case PointerMode::hold:
        if (m_hold) {
            m_hold->tick(t);
            if (m_hold->holding()) {
                m_holdSamples.push_back({t, p});
                lit = key.has_value();
            }
        }
        break;
    case PointerMode::off:
        break;
    }

    updateTrails(lit, key, p, t);

    if (lit && index && t - m_lastLitShot >= kLitShotInterval) {
        m_lastLitShot = t;
        if (screenShots)
            screenShots->captureLit(m_others[size_t(*index)].screen, t);
    }
}

void InputTracker::holdEnded(double t)
{
    std::vector<GestureShape::TimedPoint> samples = std::move(m_holdSamples);
    m_holdSamples.clear();
    if (samples.empty())
        return;
    if (const std::optional<PointingGesture> g =
            GestureShape::recognizeSpan(samples, samples.front().t, t))
        point(*g);
}

void InputTracker::finishHold(std::optional<double> start, double end)
{
    std::vector<GestureShape::TimedPoint> samples = std::move(m_holdSamples);
    m_holdSamples.clear();
    if (!start) {
        if (samples.empty())
            return;
        start = samples.front().t;
    }
    if (const std::optional<PointingGesture> g = GestureShape::recognizeSpan(samples, *start, end))
        point(*g);
}

void InputTracker::updatePill(std::int64_t id)
{
    std::optional<double> eventT;
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
        if (it->id == id) {
            eventT = it->t;
            break;
        }
    }
    const std::optional<double> pressT = m_mouseIsDown ? std::optional(m_downT) : std::nullopt;
    const CaptureList list =
        captureEvents(m_events, m_axResults, pressT, eventT, timeNow(), m_trusted);
    if (onCapture)
        onCapture(list.events, list.since, m_bounds);
}

InputTracker::CaptureList InputTracker::captureEvents(const std::vector<InputEvent>& events,
                                                      const FactsById& results,
                                                      std::optional<double> pressT,
                                                      std::optional<double> eventT, double now,
                                                      bool trusted)
{
    double g = std::min({now, pressT.value_or(now), eventT.value_or(now)});
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->kind != InputEvent::Kind::move) {
            g = std::min(g, it->t);
            break;
        }
    }

    CaptureList list;
    for (int pass = 1; pass <= kCapturePasses; ++pass) {
        list.since = g - kCaptureWindow;
        list.events.clear();
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->kind == InputEvent::Kind::move) {
                if (it->t < list.since)
                    break;
                continue;
            }
            InputEvent taken = *it;
            if (taken.id) {
                if (const auto found = results.find(*taken.id); found != results.end()) {
                    taken.selectedText = found->second.text;
                    taken.element = found->second.element;
                }
            }
            list.events.push_back(std::move(taken));
        }
        std::reverse(list.events.begin(), list.events.end());
        if (!trusted)
            return list;
        std::optional<double> earliestPending;
        for (const InputEvent& event : list.events) {
            if (event.id && !results.contains(*event.id))
                earliestPending = std::min(earliestPending.value_or(event.t), event.t);
        }
        if (!earliestPending || *earliestPending >= g)
            return list;
        g = *earliestPending;
    }
    return list;
}

Task<std::vector<InputEvent>> InputTracker::stop()
{
    // Hold ourselves across the wait: the owner may drop its reference meanwhile.
    auto self = shared_from_this();
    if (!m_monitors.empty())
        m_desktop.removeMonitors(m_monitors);
    m_monitors.clear();
    m_timer.cancel();
    if (m_ticker)
        m_ticker->stop();
    m_ticker.reset();
    m_pointing.flush({.ending = PointingTracker::Ending::cut});
    for (const Display& other : m_others) {
        if (other.overlay)
            other.overlay->orderOut();
    }
    if (m_hold) {
        if (m_hold->holding() && m_hold->holdStart())
            finishHold(m_hold->holdStart(), timeNow());
        m_hold.reset();
    }
    if (m_overlay)
        m_overlay->orderOut();
    m_overlay.reset();
    m_stopped = true;

    co_await waitForFacts();
    for (InputEvent& event : m_events) {
        if (!event.id)
            continue;
        const auto found = m_axResults.find(*event.id);
        if (found == m_axResults.end())
            continue;
        event.selectedText = found->second.text;
        event.element = found->second.element;
        if (found->second.stale)
            event.selectionStale = true;
    }
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
    co_return m_events;
}

} // namespace quillon
