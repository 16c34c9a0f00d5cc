/*
 * Gathers the events that can move a widget on screen into one queued callback. An event filter on
 * the widget and on its window, plus the scroll bars of the nearest scroll area, all lead to the
 * same recheck request. When the widget is shown, hidden or given a new parent, the window and
 * scroll area are looked up again first. Construction already queues one recheck, so the owner
 * gets a first call without any movement.
 */
#include "ui/components/WindowReader.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

namespace quillon::ui {

namespace {

QAbstractScrollArea* nearestScrollArea(QWidget* widget)
{
    // The search starts at the parent, so a watched scroll area does not find itself: its own
    // scrolling moves its contents, not the widget.
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent))
            return area;
    return nullptr;
}

} // namespace

// The reader is a child of the watched widget, which deletes it along with itself.
WindowReader::WindowReader(QWidget& watched, std::function<void()> moved)
    : QObject(&watched)
    , m_watched(&watched)
    , m_moved(std::move(moved))
{
    watched.installEventFilter(this);
    follow();
}

WindowReader::~WindowReader() = default;

QWidget* WindowReader::window() const
{
    // A hidden widget counts as being in no window, even though it still has one.
    return m_watched && m_watched->isVisible() ? m_watched->window() : nullptr;
}

// Watches the window and the scroll area the widget is in now, and nothing it was in before.
void WindowReader::follow()
{
    QWidget* window = m_watched ? m_watched->window() : nullptr;
    if (m_window != window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        // A top-level widget is its own window; its resizes arrive through the first branch of
        // eventFilter.
        if (window && window != m_watched)
            window->installEventFilter(this);
    }
    QAbstractScrollArea* area = m_watched ? nearestScrollArea(m_watched) : nullptr;
    if (m_scrollArea != area) {
        // On the first pass both connections are still empty, and disconnecting an empty one does
        // nothing.
        disconnect(m_vertical);
        disconnect(m_horizontal);
        m_scrollArea = area;
        if (area) {
            m_vertical = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                 [this] { scheduleRecheck(); });
            m_horizontal = connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                                   [this] { scheduleRecheck(); });
        }
    }
    scheduleRecheck();
}

bool WindowReader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched) {
        switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            scheduleRecheck();
            break;
        default:
            break;
        }
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        scheduleRecheck();
    }
    // Events are only observed; the base class's answer lets them go on to their receiver.
    return QObject::eventFilter(watched, event);
}

void WindowReader::scheduleRecheck()
{
    if (m_recheckQueued)
        return;
    m_recheckQueued = true;
    // Queued on this object: a reader gone before its turn calls nobody.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the call, so a move caused by the callback itself queues another
            // recheck instead of being lost.
            m_recheckQueued = false;
            if (m_moved)
                m_moved();
        },
        Qt::QueuedConnection);
}

void setHoverPointer(QWidget& widget, HoverPointer pointer)
{
    widget.setCursor(pointer == HoverPointer::text ? Qt::IBeamCursor : Qt::ArrowCursor);
}

} // namespace quillon::ui
