/*
 * Turns frame snapshots and mouse events into clicks, gestures, a laser trail and drag reports for
 * a practice area. Each frame, advance() settles presses into clicks, drops old rings, runs the
 * recogniser and passes its lit state to the trail; without a cursor from hover() it does nothing.
 * Mouse events feed a separate drag measure, but share the pending press with the frames. An
 * installed hold detector replaces the tracker entirely. Callbacks to the host are posted, so they
 * run outside the step that raised them.
 */
#include "pointing/PointerTryModel.h"

#include "core/Executor.h"
#include "services/L.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

int sign(double delta)
{
    return delta > 0 ? 1 : -1;
}

} // namespace

PointerTryModel::PointerTryModel()
    : m_self(std::make_shared<PointerTryModel*>(this))
{
    m_tracker.onPoint = [this](const PointingGesture&) { ++m_count; };
}

PointerTryModel::~PointerTryModel() = default;

void PointerTryModel::post(std::function<void()> work)
{
    // The work may capture the raw this, so it runs only while m_self, which dies with the model,
    // is still alive.
    mainExecutor().post([self = std::weak_ptr<PointerTryModel*>(m_self), work = std::move(work)] {
        if (!self.expired())
            work();
    });
}

void PointerTryModel::hover(QPointF cursor)
{
    m_cursor = cursor;
}

void PointerTryModel::reset()
{
    m_cursor.reset();
    m_tracker.flush({.reset = true, .ending = PointingTracker::Ending::ordinary});
    // A fresh trail: no samples, no presence and no last cursor to measure a speed from.
    m_trail = PointerTrail();
}

void PointerTryModel::advance(const Frame& frame)
{
    if (!m_cursor)
        return;
    pressAndClick(frame);
    std::erase_if(m_clicks, [&](const Click& click) { return frame.now - click.t > kRingSeconds; });
    const bool active = recognise(frame);
    if (active) {
        m_recognizedAt = frame.now;
        // Only the change from dark to lit reports, so one continuous stretch of pointing gives
        // one onPoint.
        if (!m_wasActive && onPoint)
            post([report = onPoint] { report(); });
    }
    m_wasActive = active;
    m_trail.update(active, *m_cursor, frame.now);
}

void PointerTryModel::pressAndClick(const Frame& frame)
{
    // A press already recorded by mousePressed() is kept, with its own place and time.
    if (frame.leftDown && !m_press) {
        m_press = Press{frame.screen, *m_cursor, frame.now};
        return;
    }
    if (frame.leftDown || !m_press)
        return;
    // The press is consumed whether or not it proves a click. A release 3 points away after 0.5 s
    // is one; after 0.9 s it is not.
    const Press press = *std::exchange(m_press, std::nullopt);
    const bool click = QLineF(frame.screen, press.screen).length() < kClickDistance &&
                       frame.now - press.t < kClickSeconds;
    if (!click)
        return;
    m_clicks.push_back({press.local, frame.now});
    m_lastClickAt = frame.now;
    if (onClick)
        post([report = onClick, count = m_pressClickCount] { report(count); });
    m_pressClickCount = 1;
}

bool PointerTryModel::recognise(const Frame& frame)
{
    // The hold path uses the media clock, the one its detector is ticked with.
    if (m_hold) {
        m_hold->tick(frame.media);
        if (!m_hold->holding())
            return false;
        m_holdPath.push_back({frame.media, *m_cursor});
        return true;
    }
    // Read every frame, so a change on the settings page shows at once.
    m_tracker.sensitivity = PointingTracker::savedSensitivity();
    if (frame.anyDown) {
        // A press ends the gesture under way.
        m_tracker.flush({.reset = false, .ending = PointingTracker::Ending::cut});
        // Renewed on every frame with a button down, so the pressed hint lasts 2.5 s beyond the
        // last such frame.
        m_pressedAt = frame.now;
    }
    m_tracker.add(*m_cursor, frame.media, true);
    return m_tracker.isLit();
}

void PointerTryModel::mousePressed(QPointF screen, int clickCount, double now)
{
    if (m_cursor)
        m_press = Press{screen, *m_cursor, now};
    m_pressClickCount = clickCount >= 2 ? clickCount : 1;
    // A press with no cursor still restarts the measure, marked outside, so noteMove() ignores its
    // movement.
    beginDrag(m_cursor ? Inside::yes : Inside::no, now);
}

void PointerTryModel::beginDrag(Inside inside, double now)
{
    m_dragInside = inside == Inside::yes;
    m_dragPath = 0;
    m_pressStart = now;
    m_longNotified = false;
    m_wiggleNotified = false;
    m_dirX = m_dirY = 0;
    m_runX = m_runY = 0;
    m_reversals = 0;
}

void PointerTryModel::noteMove(double dx, double dy)
{
    if (!m_dragInside)
        return;
    m_dragPath += std::hypot(dx, dy);
    // Counts a turn on one axis once the way back adds up to kReversalRun. After +10, the steps -4
    // and -3 make 7 and count; -4 followed by +1 clears the run. Both axes add to the same
    // m_reversals.
    const auto follow = [this](double delta, int& direction, double& run) {
        if (delta == 0)
            return;
        const int s = sign(delta);
        if (direction == 0) {
            direction = s;
        } else if (s != direction) {
            run += std::abs(delta);
            // Jitter that turns back less than the run never counts.
            if (run >= kReversalRun) {
                ++m_reversals;
                direction = s;
                run = 0;
            }
        } else {
            run = 0;
        }
    };
    follow(dx, m_dirX, m_runX);
    follow(dy, m_dirY, m_runY);
    if (m_dragPath < kFarDrag)
        return;
    // Each report goes out once per press, the far one first. Reversals made before the 120 points
    // still count towards the wiggle.
    if (!m_longNotified) {
        m_longNotified = true;
        reportDrag(false);
    }
    if (m_reversals >= kWiggleReversals && !m_wiggleNotified) {
        m_wiggleNotified = true;
        reportDrag(true);
    }
}

void PointerTryModel::reportDrag(bool wiggled)
{
    // The host's callback as it is when the report runs.
    post([this, wiggled, start = m_pressStart] {
        if (onPressedDrag)
            onPressedDrag(wiggled, start);
    });
}

void PointerTryModel::installHold(std::unique_ptr<HoldKeyDetector> detector)
{
    if (m_hold)
        return;
    m_hold = std::move(detector);
    m_hold->onStart = [this](double) {
        m_holdPath.clear();
        m_lastShape.reset();
    };
    // The hold counts even when no shape is found; an empty path gives a span of no length.
    m_hold->onEnd = [this](double t) {
        const double start = m_holdPath.empty() ? t : m_holdPath.front().t;
        const std::optional<PointingGesture> gesture =
            GestureShape::recognizeSpan(m_holdPath, start, t);
        m_holdPath.clear();
        m_lastShape = gesture ? gesture->shape : std::nullopt;
        ++m_count;
    };
    m_hold->onCancel = [this](double) { m_holdPath.clear(); };
}

void PointerTryModel::removeHold()
{
    m_hold.reset();
    m_holdPath.clear();
}

PointerTryModel::Badge PointerTryModel::badge(double now, const std::optional<Note>& note) const
{
    const double noteAt = note ? note->t : kNever;
    // Events that never happened sit at minus infinity and lose to any real time.
    const double latest = std::max({m_recognizedAt, m_lastClickAt, noteAt});
    if (latest == kNever)
        return {};
    QString text;
    if (latest == noteAt) {
        text = note->text;
    } else if (latest == m_lastClickAt) {
        text = L("main.ptr.tryClicked");
    } else {
        text = L("main.ptr.tryRecognized");
        if (m_lastShape)
            text += QStringLiteral(" · ") + L("act." + m_lastShape->rawValue() + "Plain");
    }
    // Pointing renews its time each lit frame, so its badge stays until 0.9 s after the last one.
    const double shownFor = latest == m_recognizedAt ? kBadgeAfterPointing : kBadgeAfterEvent;
    return {text, now - latest < shownFor};
}

} // namespace quillon
