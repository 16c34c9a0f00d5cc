#include "ui/looks/PaintedShape.h"

#include "platform/WindowShape.h"

#include <QEvent>
#include <QImage>
#include <QWidget>
#include <QWindow>

namespace quillon::ui {

PaintedShape::PaintedShape(QWidget& window, Clicks clicks)
    : QObject(&window)
    , m_window(window)
    , m_clicks(clicks)
{
    window.installEventFilter(this);
}

void PaintedShape::reshape()
{
    m_queued = false;
    // The shape goes to the window on screen only: a widget mask would also keep Qt from
    // painting outside the shape of the moment.
    QWindow* shown = m_window.windowHandle();
    if (!m_window.isWindow() || !m_window.isVisible() || m_window.size().isEmpty() || !shown)
        return;
    if (!platform::windowsNeedShapes()) {
        if (!shown->mask().isEmpty())
            shown->setMask(QRegion());
        if (m_clicks == Clicks::wherePainted)
            takeClicksWherePainted(*shown);
        return;
    }
    // The shape bounds the clicks too; a region left from a compositor's time would cut it.
    if (m_clicks == Clicks::wherePainted)
        takeClicksEverywhere(*shown);
    if (const QRegion shape = paintedRegion(); shape != shown->mask())
        shown->setMask(shape);
}

QRegion PaintedShape::paintedRegion() const
{
    QImage painted(m_window.size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    m_window.render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    return platform::paintedShape(painted);
}

void PaintedShape::takeClicksWherePainted(QWindow& shown)
{
    const QRegion painted = paintedRegion();
    if (m_inputRegion == painted)
        return;
    m_inputRegion = painted;
    platform::setInputRegion(shown, painted);
}

void PaintedShape::takeClicksEverywhere(QWindow& shown)
{
    if (!m_inputRegion)
        return;
    m_inputRegion.reset();
    platform::setInputRegion(shown, QRegion(QRect(QPoint(), m_window.size())));
}

// Every repaint of a top-level widget starts with an update request: Qt 6.4 posts it to the
// widget itself for an update() of it or of any widget inside it, later versions to its window
// on screen, which exists once the widget is first shown. The shape follows once the painting
// is done. Drawing the window off screen asks for no repaint, so reshaping never feeds itself.
bool PaintedShape::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    QWindow* shown = m_window.windowHandle();
    if (watched == &m_window && type == QEvent::Show && shown && shown != m_watchedWindow) {
        shown->installEventFilter(this);
        m_watchedWindow = shown;
    }
    const bool repainted =
        (watched == &m_window &&
         (type == QEvent::Show || type == QEvent::Resize || type == QEvent::UpdateRequest)) ||
        (watched == shown && type == QEvent::UpdateRequest);
    if (repainted)
        queueReshape();
    return QObject::eventFilter(watched, event);
}

void PaintedShape::queueReshape()
{
    if (m_queued)
        return;
    m_queued = true;
    // Posted, not timed: it runs as soon as the events before it are done.
    QMetaObject::invokeMethod(
        this, [this] { reshape(); }, Qt::QueuedConnection);
}

} // namespace quillon::ui
