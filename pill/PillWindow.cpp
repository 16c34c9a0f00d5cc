/*
 * Keeps a frameless window holding the pill's view at its dock, and joins the shared model to that
 * window. Model changes repaint the view, reshape the window and renew its input region, while a
 * repeating tick places the window, works out hovering from the cursor and advances the
 * animations. A drag takes placement over from the tick: the window follows the pointer until the
 * drop picks the nearest dock and the window glides or jumps there. Screen changes force a new
 * placement, and session events hide and show the window.
 */
#include "pill/PillWindow.h"

#include "core/Clock.h"
#include "pill/PillDocking.h"
#include "platform/Appearance.h"
#include "platform/SessionEvents.h"
#include "platform/WindowShape.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace quillon::pill {

namespace {

// Gives null when the point lies on no screen, for example in a gap between monitors of different
// sizes; the drag methods then fall back to the pill's last screen.
QScreen* screenContaining(const QPoint& point)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().contains(point))
            return screen;
    return nullptr;
}

} // namespace

PillWindow::PillWindow(std::shared_ptr<PillController> controller)
    : m_controller(std::move(controller))
    , m_window(std::make_unique<QWidget>(nullptr, kPillWindowFlags))
{
    m_window->setWindowTitle(QStringLiteral("Quillon pill"));
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    m_window->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new PillView(m_controller->model(), m_window.get());
    layout->addWidget(m_view);
    m_shape = new ui::PaintedShape(*m_window, ui::PaintedShape::Clicks::setByOwner);
    PillModel& model = m_controller->model();
    // A model change can alter the pill's outline, so the painted shape and the clickable region
    // are renewed with the repaint instead of waiting for the next tick.
    model.changed = [this] {
        m_view->update();
        m_shape->reshape();
        takeClicksOnTheShape();
    };
    model.onDragChanged = [this] { dragChanged(); };
    model.onDragEnded = [this] { dragEnded(); };
    // Placed before it is shown, so the window first appears at its dock.
    place(true);
    m_window->show();
    // Repeated after show() because the native window handle may not exist earlier, and without
    // one no region can be set.
    takeClicksOnTheShape();
    m_tick = Timer::repeating(mainExecutor(), Seconds(kTickInterval), [this] { tick(); });
    followScreenChanges();
    followScreenSaver();
}

// The model is reached through a shared controller and may outlive this window, so the callbacks
// capturing `this` are replaced. They become empty functions, not null ones, since callers such as
// tick() invoke them without a check.
PillWindow::~PillWindow()
{
    if (m_sessionObserver)
        platform::sessionEvents().removeObserver(*m_sessionObserver);
    PillModel& model = m_controller->model();
    model.changed = [] {};
    model.onDragChanged = [] {};
    model.onDragEnded = [] {};
}

void PillWindow::place(bool force)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // With no screen remembered yet the pointer's screen is always taken, so m_screen is not null
    // where it is used below. Otherwise, when the pointer is not followed, the dock frame is
    // worked out on the screen the pill already has.
    const bool follow = force || !m_screen ||
                        followsPointer(screen == m_screen, m_controller->model().hovering,
                                       QRectF(m_window->geometry()), QPointF(QCursor::pos()));
    if (!follow)
        screen = m_screen;
    const QRect target =
        dockFrame(m_controller->model().dock, QRectF(screen->availableGeometry())).toRect();
    // Compares with the size last asked for, not the window's current geometry, so a tick during
    // the snap animation does not cut it short while the pill stays on its screen.
    if (!follow && target.size() == m_placedSize)
        return;
    m_screen = screen;
    m_placedSize = target.size();
    m_window->setGeometry(target);
}

// A screen added, removed or changed in size places the pill again on the screen under the
// pointer.
void PillWindow::followScreenChanges()
{
    // Connections made with the window as context end when it is destroyed, so their captured
    // `this` is not used after that.
    QWidget* context = m_window.get();
    auto watch = [this, context](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, context, [this] { place(true); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, context,
                         [this] { place(true); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    auto* application = qGuiApp;
    QObject::connect(application, &QGuiApplication::screenAdded, context,
                     [this, watch](QScreen* screen) {
                         watch(screen);
                         place(true);
                     });
    QObject::connect(application, &QGuiApplication::screenRemoved, context,
                     // Qt picks the pill's new screen once the old one is gone.
                     [this] { QTimer::singleShot(0, m_window.get(), [this] { place(true); }); });
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, context,
                     [this] { place(true); });
}

// While the screen saver runs the pill is hidden; it comes back when the screen saver ends.
void PillWindow::followScreenSaver()
{
    m_sessionObserver = platform::sessionEvents().addObserver(
        [window = QPointer<QWidget>(m_window.get())](platform::SessionEvents::Event event) {
            if (!window)
                return;
            if (event == platform::SessionEvents::Event::ScreenSaverStarted)
                window->hide();
            else if (event == platform::SessionEvents::Event::ScreenUnlocked)
                window->show();
        });
}

// Empty unless a notice with an action shows on the bottom dock and the layout gives its button an
// area. The point is mapped from the view's coordinates to the screen's.
std::optional<QPoint> PillWindow::noticeActionPoint() const
{
    const PillModel& model = m_controller->model();
    if (model.phase.kind != PillPhase::Kind::notice || model.dock != PillDock::bottom ||
        model.noticeAction.isEmpty())
        return std::nullopt;
    const QRectF action = m_view->currentLayout().action;
    if (action.isEmpty())
        return std::nullopt;
    return m_view->mapToGlobal(action.center()).toPoint();
}

QString PillWindow::visibilityReport() const
{
    const QWindow* handle = m_window->windowHandle();
    const QRect frame = m_window->geometry();
    auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    auto number = [](int value) { return QString::number(double(value), 'f', 1); };
    return QStringLiteral("胶囊: ") + m_controller->model().phase.description() +
           QStringLiteral("  窗口显示着: ") + flag(m_window->isVisible()) +
           QStringLiteral("  没被挡住: ") + flag(handle && handle->isExposed()) +
           QStringLiteral("  位置: (") + number(frame.x()) + QStringLiteral(", ") +
           number(frame.y()) + QStringLiteral(", ") + number(frame.width()) + QStringLiteral(", ") +
           number(frame.height()) + u')';
}

// Gathers what the hit test needs from the model, plus the controller's drag state; the notice
// width is measured on each call, whatever the phase.
ShapeState PillWindow::shapeState() const
{
    const PillModel& model = m_controller->model();
    ShapeState state;
    state.phase = model.phase.kind;
    state.hovering = model.hovering;
    state.captures = model.captures;
    state.noticeWidth = measuredNoticeWidth(model);
    state.noticeWrap = model.noticeWrap;
    state.dock = model.dock;
    state.dragging = m_controller->dragging();
    return state;
}

QRectF PillWindow::hitRect() const
{
    return pill::hitRect(shapeState(), QRectF(m_window->geometry()));
}

// Placement comes first so that the hit test uses the window's current position; during a drag it
// is left out, as dragChanged() moves the window.
void PillWindow::tick()
{
    if (!m_controller->dragging())
        place(false);
    PillModel& model = m_controller->model();
    const bool inside = hitRect().contains(QPointF(QCursor::pos()));
    takeClicksOnTheShape();
    const double now = currentClock().uptime();
    if (inside) {
        m_unhoverAt.reset();
        if (!model.hovering) {
            model.hovering = true;
            model.changed();
        }
    } else if (model.hovering) {
        // The first tick outside only notes the time, and coming back inside clears it. At 30
        // ticks a second, a pointer first seen outside at 10.00 s still counts as hovering at
        // about 10.23 s and stops at about 10.27 s, the first tick past the 0.25 s grace.
        if (!m_unhoverAt) {
            m_unhoverAt = now;
        } else if (now - *m_unhoverAt > kHoverGrace) {
            model.hovering = false;
            m_unhoverAt.reset();
            model.changed();
        }
    }
    m_view->animate(now, platform::appearance().reduceMotion());
    // The pill's moving parts change its outline too.
    m_shape->reshape();
}

// The window takes the clicks that land on the pill's shape, the moment the shape is there,
// and passes the rest to the windows below: a click that arrives with the pointer needs no tick
// to have seen the pointer first.
void PillWindow::takeClicksOnTheShape()
{
    QWindow* handle = m_window->windowHandle();
    if (!handle)
        return;
    const QRect frame = m_window->geometry();
    // The hit rectangle is in screen coordinates and the region in the window's own, hence the
    // shift by its top left corner. Rounding goes outwards so no edge is lost: a span from 10.4 to
    // 50.2 becomes 10 to 51.
    const QRegion region(hitRect().translated(-QPointF(frame.topLeft())).toAlignedRect());
    // Runs on every tick, so an unchanged region is not sent to the platform again.
    if (m_inputRegion == region)
        return;
    m_inputRegion = region;
    platform::setInputRegion(*handle, region);
}

void PillWindow::dragChanged()
{
    const QPoint pointer = QCursor::pos();
    QScreen* screen = screenContaining(pointer);
    if (!screen)
        screen = m_screen;
    if (!screen)
        return;
    // The first move of a drag records where the pill was grabbed, keeping that spot under the
    // pointer. Grabbed at (500, 900) with the window at (400, 850), the offset is (100, 50); a
    // pointer at (520, 880) then puts the window at (420, 830).
    if (!m_controller->dragging()) {
        m_controller->beginDrag();
        m_grabOffset = QPointF(pointer - m_window->pos());
    }
    m_window->move((QPointF(pointer) - m_grabOffset).toPoint());
    const QRectF visible(screen->availableGeometry());
    m_snap.show(visible, nearestDock(visible, QPointF(pointer)));
}

void PillWindow::dragEnded()
{
    if (!m_controller->dragging())
        return;
    m_snap.hide();
    const QPoint pointer = QCursor::pos();
    QScreen* screen = screenContaining(pointer);
    if (!screen)
        screen = m_screen;
    // The drag must still be ended when no screen is known, here without a dock, or the controller
    // would go on counting as dragging and tick() would not place the pill.
    if (!screen) {
        m_controller->endDrag(std::nullopt);
        return;
    }
    const QRectF visible(screen->availableGeometry());
    const PillDock dock = nearestDock(visible, QPointF(pointer));
    m_screen = screen;
    m_controller->endDrag(dock);
    const QRect target = dockFrame(dock, visible).toRect();
    // Recorded before the animation starts, so that place() sees the final size as already given
    // while the window is still on its way.
    m_placedSize = target.size();
    if (platform::appearance().reduceMotion()) {
        m_window->setGeometry(target);
        return;
    }
    // No start value is set, so the animation runs from wherever the window was dropped. It
    // deletes itself on stopping, and the window as its parent deletes it if destroyed sooner.
    auto* snap = new QPropertyAnimation(m_window.get(), "geometry", m_window.get());
    snap->setDuration(kSnapAnimationMs);
    snap->setEndValue(target);
    snap->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace quillon::pill
