/*
 * Shows a ring around the focused control of one window while the keyboard is moving the focus. An
 * event filter on the whole application updates the m_keyboard flag and asks for follow(), which
 * works out from the current focus where the ring belongs, or hides it. Most requests are queued,
 * so follow() sees the state after the event has been handled, and several requests in a row do no
 * harm because it starts afresh each time. The drawing is left to an overlay child of the window,
 * which follow() sizes to the visible part of the ring.
 */
#include "ui/components/FocusRing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillon::ui {

namespace {

bool movesFocus(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// The part of the window in which the control can be seen: a scroll area shows its content only
// inside its viewport.
QRect visibleArea(const QWidget& control, const QWidget& window)
{
    // Starts from the whole window and narrows at each viewport on the way up, so with nested
    // scroll areas only what all of them show remains. Scroll bars are children of the area but
    // not its viewport, and are not clipped by it.
    QRect area = window.rect();
    for (const QWidget* inner = &control; inner && inner != &window;
         inner = inner->parentWidget()) {
        const auto* scroll = qobject_cast<const QAbstractScrollArea*>(inner->parentWidget());
        if (scroll && scroll->viewport() == inner)
            area &= QRect(inner->mapTo(&window, QPoint(0, 0)), inner->size());
    }
    return area;
}

} // namespace

// Drawn over the window; it takes neither the pointer nor the focus.
class FocusRing::Overlay : public QWidget
{
public:
    Overlay(FocusRing& ring, QWidget& window)
        : QWidget(&window)
        , m_ring(ring)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    // The ring's rectangle, in this widget's coordinates.
    void setRing(const QRectF& ring)
    {
        m_shape = ring;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_ring.colour(), kWidth));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles its path, so the path is drawn in by half the width to keep the stroke
        // inside the shape. A path 12 high gets radius 6, a taller one at most 10.
        const QRectF path = m_shape.adjusted(kWidth / 2, kWidth / 2, -kWidth / 2, -kWidth / 2);
        const double radius = std::min(kLargestRadius, path.height() / 2);
        painter.drawRoundedRect(path, radius, radius);
    }

private:
    FocusRing& m_ring;
    QRectF m_shape;
};

FocusRing& FocusRing::watch(QWidget& window, DynamicColor colour)
{
    return *new FocusRing(window, colour);
}

FocusRing::FocusRing(QWidget& window, DynamicColor colour)
    : QObject(&window)
    , m_window(&window)
    , m_colour(colour)
    , m_overlay(new Overlay(*this, window))
{
    // The filter sits on the application because a filter on the window would miss the events of
    // its child widgets.
    qApp->installEventFilter(this);
}

QWidget* FocusRing::ringed() const
{
    // m_ringed can stay set while the control is scrolled out of sight, so the overlay's
    // visibility decides.
    return m_overlay->isVisible() ? m_ringed.data() : nullptr;
}

bool FocusRing::inWindow(QObject* object) const
{
    return object->isWidgetType() && static_cast<QWidget*>(object)->window() == m_window;
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (inWindow(watched) && movesFocus(static_cast<QKeyEvent*>(event)->key())) {
            m_keyboard = true;
            // After the key has done its work: it may move the focus or nothing at all.
            QMetaObject::invokeMethod(this, &FocusRing::follow, Qt::QueuedConnection);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (inWindow(watched)) {
            m_keyboard = false;
            follow();
        }
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Also catches Tab moves made without a key press, such as focusNextChild() called in
        // code.
        if (inWindow(watched) && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            m_keyboard = true;
        [[fallthrough]];
    }
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (inWindow(watched))
            QMetaObject::invokeMethod(this, &FocusRing::follow, Qt::QueuedConnection);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // The control, or what holds it, moved (a scroll, a new layout) or went.
        if (m_ringed && watched != m_overlay && watched->isWidgetType() &&
            (watched == m_ringed || static_cast<QWidget*>(watched)->isAncestorOf(m_ringed)))
            QMetaObject::invokeMethod(this, &FocusRing::follow, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRing::follow()
{
    QWidget* focus = QApplication::focusWidget();
    const bool shows = m_keyboard && focus && focus != m_window && focus->window() == m_window &&
                       focus->isVisible() && m_window->isActiveWindow();
    if (!shows) {
        m_ringed = nullptr;
        m_overlay->hide();
        return;
    }
    // Set before the visibility test below: a control scrolled out of view stays remembered, so
    // the Move event that brings it back shows the ring again.
    m_ringed = focus;
    const double outset = kGap + kWidth;
    const QRectF ring =
        QRectF(QRect(focus->mapTo(m_window, QPoint(0, 0)), focus->size()))
            .adjusted(-outset, -outset, outset, outset);
    // A control of 100 x 30 at (20, 40) has its ring at (16.5, 36.5), 107 x 37, which rounds
    // outwards to an overlay at (16, 36), 108 x 38. In the overlay's coordinates the ring then
    // starts at (0.5, 0.5). Where a viewport cuts the ring, the rest falls outside the overlay and
    // is not painted.
    const QRect shown = ring.toAlignedRect() & visibleArea(*focus, *m_window);
    if (shown.isEmpty()) {
        m_overlay->hide();
        return;
    }
    m_overlay->setGeometry(shown);
    m_overlay->setRing(ring.translated(-shown.topLeft()));
    m_overlay->raise();
    m_overlay->show();
}

} // namespace quillon::ui
