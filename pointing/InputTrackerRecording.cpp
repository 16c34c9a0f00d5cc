// How the tracker turns monitored events, move ticks and gestures into input events: left
// presses and their release as clicks or drags, right and other presses, double-click
// replacement, moves, point events, the screenshots of other displays and the window facts.

#include "pointing/InputTracker.h"

#include "platform/KeyCodes.h"

#include <cmath>

namespace quillon {

namespace {

// The left and top edges are inside and the right and bottom edges outside, unlike
// QRectF::contains, so a point on the border of two adjoining displays falls in one only: with
// bounds from 0 to 1920, x = 1920 is out.
bool contains(const QRectF& r, QPointF p)
{
    return r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom();
}

const QString kLeft = QStringLiteral("left");
const QString kRight = QStringLiteral("right");
const QString kMiddle = QStringLiteral("middle");

// Control held at a left press makes it a right click, unless the only Control key held is the
// talk key itself (Right Ctrl by default on Linux), which is down through the whole dictation.
bool isControlClick(std::uint64_t flags, std::uint64_t talkKeyBit)
{
    constexpr std::uint64_t kControlKeys = modifier::kLeftControl | modifier::kRightControl;
    if ((flags & InputTracker::kControlFlag) == 0)
        return false;
    const std::uint64_t held = flags & kControlKeys;
    // The general Control flag may come without a side bit; held is then 0 and the press counts as
    // a right click. With Right Ctrl as the talk key, that key alone leaves nothing after the mask
    // and the click stays left, while both Control keys together leave the left bit.
    return held == 0 || (held & ~talkKeyBit) != 0;
}

} // namespace

void InputTracker::dispatch(const MonitoredEvent& event)
{
    using Type = MonitoredEvent::Type;
    const QPointF p = event.location ? *event.location : pointerNow();
    const double t = timeNow();
    // In hold mode presses count only while the hold is on, and without m_hold none do. Left
    // presses are passed on regardless, because leftPress works this out itself and keeps the
    // answer for the release.
    const bool pressesIgnored = m_mode == PointerMode::hold && !(m_hold && m_hold->holding());
    switch (event.type) {
    case Type::leftMouseDown:
        leftPress(event, p, t);
        break;
    case Type::leftMouseUp:
        mouseUp(p, t);
        break;
    case Type::rightMouseDown:
        if (!pressesIgnored) {
            pressScreenshot(p, t);
            click(kRight, event.clickCount, p, t);
        }
        break;
    // Drag samples, key events and the talk button return before the flush below, so they leave an
    // open gesture running.
    case Type::leftMouseDragged:
        dragSample(p, t);
        return;
    case Type::keyDown:
        if (m_hold)
            m_hold->keyDown(event.keyCode, t);
        return;
    case Type::flagsChanged:
        if (m_hold)
            m_hold->flagsChanged(event.modifierFlags, t);
        return;
    case Type::otherMouseDown:
        if (m_desktop.isMouseTalkButton(event.button))
            return;
        if (!pressesIgnored) {
            pressScreenshot(p, t);
            click(kMiddle, event.clickCount, p, t);
        }
        break;
    case Type::scrollWheel:
        break;
    }
    // A press or release ends an open gesture and drops a held-back one; a scroll only ends it.
    m_pointing.flush({.ending = event.type == Type::scrollWheel ? PointingTracker::Ending::ordinary
                                                                : PointingTracker::Ending::cut});
}

// Nothing is recorded at the press; it saves the state from which mouseUp builds a click or a
// drag. Whether the press is ignored and whether Control was held are fixed here, so a hold that
// ends or a key let go before the release changes neither.
void InputTracker::leftPress(const MonitoredEvent& event, QPointF p, double t)
{
    m_mouseIsDown = true;
    m_downT = t;
    m_downPoint = p;
    m_downClickCount = event.clickCount;
    m_ignorePress = m_mode == PointerMode::hold && !(m_hold && m_hold->holding());
    m_downControl = isControlClick(event.modifierFlags, m_desktop.talkKeyBit());
    m_downScreen = screenIndex(p);
    // From here tick follows the press by polling, for drag samples and for the release, until
    // mouseUp clears the flag.
    if (event.inOwnWindow)
        m_ownWindowPress = true;
    if (!m_ignorePress) {
        if (contains(m_bounds, p)) {
            if (onPress)
                onPress(t);
        } else if (m_downScreen) {
            pressScreenshot(p, t);
        }
    }
    m_isDragging = false;
    const QPointF f = fraction(m_downScreen, p);
    m_dragPath = {{t, f.x(), f.y()}};
    m_lastDragSampleT = t;
}

void InputTracker::pressScreenshot(QPointF p, double t)
{
    const std::optional<int> i = screenIndex(p);
    if (!i || !screenShots)
        return;
    // The name has to match the one shotNameFor gives the click recorded later: both use "press"
    // and the time of the press.
    screenShots->capture(ScreenShots::shotName(QStringLiteral("press"), t),
                         m_others[size_t(*i)].screen, 0, false);
}

void InputTracker::tick()
{
    if (m_stopped)
        return;
    const QPointF p = pointerNow();
    const double t = timeNow();
    if (m_ownWindowPress && m_mouseIsDown) {
        dragSample(p, t);
        // mouseUp clears m_mouseIsDown, so a release event that still arrives through dispatch
        // returns at once and records no second click.
        if (!m_desktop.leftButtonDown())
            mouseUp(p, t);
    }
    if (!contains(m_bounds, p))
        return;
    const QPointF f = fraction(std::nullopt, p);
    // The comparison is with the last recorded move, not the last tick, so a slow drift adds up:
    // at 0.4 of the epsilon per tick, the third tick is 1.2 away and is recorded.
    if (m_lastMove && std::abs(f.x() - m_lastMove->x()) < kMoveEpsilon &&
        std::abs(f.y() - m_lastMove->y()) < kMoveEpsilon)
        return;
    InputEvent move;
    move.kind = InputEvent::Kind::move;
    move.t = t;
    move.x = f.x();
    move.y = f.y();
    // Moves bypass record, so they get no id and no pill update.
    m_events.push_back(std::move(move));
    m_lastMove = f;
}

void InputTracker::dragSample(QPointF p, double t)
{
    if (!m_mouseIsDown || m_ignorePress)
        return;
    LaserOverlay* overlay = overlayOf(m_downScreen);
    // Once past the threshold the press stays a drag until its release, even if the pointer comes
    // back to where it started.
    if (!m_isDragging &&
        std::hypot(p.x() - m_downPoint.x(), p.y() - m_downPoint.y()) > kDragThreshold) {
        m_isDragging = true;
        if (overlay)
            overlay->dragMark(m_downPoint);
    }
    if (m_isDragging && overlay && overlay->hasDragMark())
        overlay->extendDragMark(p);
    // The path is thinned to the sample interval, while the overlay's line follows each call.
    // Samples are also taken before the threshold is passed, so a drag keeps its slow start.
    if (t - m_lastDragSampleT >= kDragSampleInterval) {
        const QPointF f = fraction(m_downScreen, p);
        m_dragPath.push_back({t, f.x(), f.y()});
        m_lastDragSampleT = t;
    }
}

void InputTracker::mouseUp(QPointF p, double t)
{
    if (!m_mouseIsDown)
        return;
    m_mouseIsDown = false;
    m_ownWindowPress = false;
    LaserOverlay* overlay = overlayOf(m_downScreen);
    // The choice made at the press holds: an ignored press records nothing, even if the hold has
    // begun by the time of the release.
    if (m_ignorePress) {
        m_ignorePress = false;
        m_isDragging = false;
        if (overlay)
            overlay->removeDragMark();
        return;
    }
    if (m_isDragging) {
        const QPointF start = fraction(m_downScreen, m_downPoint);
        const QPointF end = fraction(m_downScreen, p);
        // The release point is added whatever the sample interval, so the path ends at endX and
        // endY. Both ends are fractions of the display that was pressed on, even when the release
        // is on another one.
        m_dragPath.push_back({t, end.x(), end.y()});
        InputEvent drag;
        drag.kind = InputEvent::Kind::drag;
        drag.t = m_downT;
        drag.x = start.x();
        drag.y = start.y();
        drag.button = kLeft;
        drag.endT = t;
        drag.endX = end.x();
        drag.endY = end.y();
        drag.path = m_dragPath;
        setScreen(drag, m_downScreen);
        // The window is the one under the press, while the selection below is read at the release
        // point.
        const WindowFacts window = addWindowFacts(drag, m_downPoint);
        if (contains(m_bounds, m_downPoint) || m_downScreen) {
            record(std::move(drag));
            // The text is read 0.2 s after the release and, as long as it is missing and the
            // content is settling, again at about 1.0, 2.0 and 3.0 s, since each delay starts
            // after the read before it. The id comes from the back of m_events, so no event may be
            // added between record and this call.
            if (m_trusted)
                scheduleFacts({.wantSelection = true,
                               .point = p,
                               .wantElement = false,
                               .radius = 0,
                               .delays = {0.2, 0.8, 1.0, 1.0},
                               .pid = window.pid,
                               .id = *m_events.back().id});
            if (overlay)
                overlay->ringMark(p);
            if (m_downScreen && screenShots)
                screenShots->capture(shotNameFor(m_events.back()),
                                     m_others[size_t(*m_downScreen)].screen, 0.15, false);
        } else if (overlay) {
            overlay->removeDragMark();
        }
    } else {
        if (overlay)
            overlay->removeDragMark();
        // The click gets the place and time of the press: pressed at 10.0 and released at 10.3, it
        // has t = 10.0, the time that also names the frame taken at the press.
        click(m_downControl ? kRight : kLeft, m_downClickCount, m_downPoint, m_downT);
    }
    m_isDragging = false;
}

void InputTracker::click(const QString& button, int count, QPointF p, double t)
{
    if (!onDisplay(p))
        return;
    const std::optional<int> index = screenIndex(p);
    if (LaserOverlay* overlay = overlayOf(index))
        overlay->clickMark(p);
    const QPointF f = fraction(index, p);
    const std::optional<QString> name =
        index ? std::optional(m_others[size_t(*index)].screen.name) : std::nullopt;

    // By the time a press with count 2 arrives, the click with count 1 is already recorded. Only
    // the newest event that is not a move is compared; if it is a close, recent click of the same
    // button on the same display, it is removed. A triple click replaces the double in the same
    // way.
    if (count >= 2) {
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
            if (it->kind == InputEvent::Kind::move)
                continue;
            const bool replaced = it->kind == InputEvent::Kind::click && it->button == button &&
                                  it->screen == name && t - it->t < kDoubleClickSeconds &&
                                  std::abs(it->x - f.x()) < kDoubleClickDistance &&
                                  std::abs(it->y - f.y()) < kDoubleClickDistance;
            // The base of a reverse iterator lies one element further on, so the base of the next
            // one is the element itself. Its id is not given out again, so a lookup still running
            // for it cannot reach the new click.
            if (replaced)
                m_events.erase(std::next(it).base());
            break;
        }
    }

    InputEvent event;
    event.kind = InputEvent::Kind::click;
    event.t = t;
    event.x = f.x();
    event.y = f.y();
    event.button = button;
    event.clickCount = count;
    setScreen(event, index);
    const WindowFacts window = addWindowFacts(event, p);
    record(std::move(event));
    if (m_trusted) {
        // Other clicks want just the element label, so their single delay means one lookup with no
        // repeat.
        const bool wantSelection = count >= 2 && button == kLeft;
        scheduleFacts({.wantSelection = wantSelection,
                       .point = p,
                       .wantElement = true,
                       .radius = 0,
                       .delays = wantSelection ? std::vector<double>{0.2, 0.8, 1.0, 1.0}
                                               : std::vector<double>{0.0},
                       .pid = window.pid,
                       .id = *m_events.back().id});
    }
}

void InputTracker::point(const PointingGesture& gesture)
{
    // The gesture's center stands in when its own point is off the displays; with both off,
    // nothing is recorded.
    QPointF b = gesture.at;
    if (!onDisplay(b))
        b = gesture.center;
    if (!onDisplay(b))
        return;
    const std::optional<int> index = screenIndex(b);
    const QPointF f = fraction(index, b);
    InputEvent event;
    event.kind = InputEvent::Kind::point;
    event.t = gesture.start;
    event.endT = gesture.end;
    event.x = f.x();
    event.y = f.y();
    std::vector<PathSample> path;
    path.reserve(gesture.path.size());
    for (const PathSample& sample : gesture.path) {
        // A sample holds time, x and y, the last two in global points; a shorter one cannot be
        // converted and is left out of the path.
        if (sample.size() < 3)
            continue;
        const QPointF pf = fraction(index, QPointF(sample[1], sample[2]));
        path.push_back({sample[0], pf.x(), pf.y()});
    }
    event.path = std::move(path);
    if (gesture.shape)
        event.shape = gesture.shape->rawValue();
    setScreen(event, index);
    if (index && screenShots) {
        // The name needs only the kind and start time, so it can be made before record sets the
        // id. A new capture is requested only when reuseLit returns false.
        const QString name = shotNameFor(event);
        const OtherScreen& screen = m_others[size_t(*index)].screen;
        if (!screenShots->reuseLit(name, screen, gesture.end))
            screenShots->capture(name, screen, 0, false);
    }
    const WindowFacts window = addWindowFacts(event, b);
    record(std::move(event));
    if (m_trusted)
        scheduleFacts({.wantSelection = false,
                       .point = b,
                       .wantElement = true,
                       .radius = kPointRadius,
                       .delays = {0.0},
                       .pid = window.pid,
                       .id = *m_events.back().id});
}

QString InputTracker::shotNameFor(const InputEvent& event)
{
    const QString kind = event.kind == InputEvent::Kind::click ? QStringLiteral("press")
                                                               : InputEvent::rawValue(event.kind);
    return ScreenShots::shotName(kind, event.t);
}

// Callers read the id from the back of m_events right after this call, so the event has to be the
// last one pushed.
void InputTracker::record(InputEvent event)
{
    event.id = ++m_nextID;
    m_events.push_back(std::move(event));
    updatePill(*m_events.back().id);
}

void InputTracker::setScreen(InputEvent& event, std::optional<int> index) const
{
    // Without an index the event keeps no screen, and LiveShots::captureRecent takes shots of just
    // such events.
    if (!index)
        return;
    const OtherScreen& screen = m_others[size_t(*index)].screen;
    event.screen = screen.name;
    event.screenSize =
        std::vector<double>{double(screen.pixelSize.width()), double(screen.pixelSize.height())};
}

InputTracker::WindowFacts InputTracker::addWindowFacts(InputEvent& event, QPointF p)
{
    const std::optional<Windows::Info> window = Windows::windowAt(m_desktop.windows(), p);
    // With no window the pid stays empty, and lookUpFacts then makes no repeat reads for settling
    // content.
    if (!window)
        return {};
    event.app = window->app;
    event.window = window->title;
    event.windowID = window->id;
    event.bundle = bundleID(window->pid);
    if (m_trusted)
        m_desktop.prepareWebAccess(window->pid);
    return {window->pid};
}

std::optional<QString> InputTracker::bundleID(qint64 pid)
{
    if (const auto found = m_bundles.constFind(pid); found != m_bundles.constEnd())
        return *found;
    std::optional<QString> bundle = m_desktop.bundleOf(pid);
    // Only a non-empty answer is cached, so a process that gave none is asked again at its next
    // event.
    if (bundle && !bundle->isEmpty()) {
        m_bundles.insert(pid, *bundle);
        return bundle;
    }
    return std::nullopt;
}

} // namespace quillon
