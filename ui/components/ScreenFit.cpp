/*
 * Fits a window by cutting its size limits first, then its size, then moving its frame. The filter
 * on the widget catches each show and there picks up the QWindow, whose own events tell of the
 * exposure that calls for a second fit. The helpers at the end let content be scrolled once such a
 * cut leaves it too little space.
 */
#include "ui/components/ScreenFit.h"

#include "ui/components/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace quillon::ui {

// The size is cut before the clamps, which keeps their bounds in order. On an area 960 wide from
// 0, a frame 400 wide at 700 moves to 560.
QRect fittedFrame(const QRect& frame, const QRect& area)
{
    const QSize size = frame.size().boundedTo(area.size());
    const int left = std::clamp(frame.left(), area.left(), area.right() + 1 - size.width());
    const int top = std::clamp(frame.top(), area.top(), area.bottom() + 1 - size.height());
    return {QPoint(left, top), size};
}

ScreenFit::ScreenFit(QWidget& window)
    : QObject(&window)
    , m_window(window)
    , m_minimum(window.minimumSize())
    , m_maximum(window.maximumSize())
{
    window.installEventFilter(this);
}

void ScreenFit::fit()
{
    const QScreen* screen = m_window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = m_window.frameGeometry();
    const QRect inside = m_window.geometry();
    const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                           frame.right() - inside.right(), frame.bottom() - inside.bottom());
    const QSize room = area.size().shrunkBy(margins).expandedTo(QSize(1, 1));
    // Always reckoned from the designed limits, not the current ones, so a later fit on a larger
    // screen brings them back. With 960 by 540 available and a title bar of 30, the room is 960 by
    // 510: a designed minimum of 600 by 560 becomes 600 by 510.
    const QSize minimum = m_minimum.boundedTo(room);
    m_window.setMinimumSize(minimum);
    m_window.setMaximumSize(m_maximum.boundedTo(room).expandedTo(minimum));
    const QSize size = m_window.size().boundedTo(room);
    if (size != m_window.size())
        m_window.resize(size);
    const QRect placed = fittedFrame(QRect(frame.topLeft(), size.grownBy(margins)), area);
    // A window's position is its frame's.
    if (placed.topLeft() != frame.topLeft())
        m_window.move(placed.topLeft());
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Show) {
        // A widget may have no QWindow before it is shown and may get another later, so it is
        // looked up at each show.
        if (QWindow* shown = m_window.windowHandle(); shown && shown != m_watchedWindow) {
            shown->installEventFilter(this);
            m_watchedWindow = shown;
        }
        fit();
        m_framePending = true;
    } else if (watched == m_watchedWindow && event->type() == QEvent::Expose && m_framePending &&
               m_watchedWindow->isExposed()) {
        // Cleared so that later exposures leave the window where the user has put it.
        m_framePending = false;
        fit();
    }
    return QObject::eventFilter(watched, event);
}

void holdScrollingWhenCut(QWidget& window, QWidget& content)
{
    auto* scroll = new QScrollArea(&window);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control; the area is scrolled by them, the wheel and its bar.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The window's own background shows behind the content.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(&content);
    scrollFocusIntoView(*scroll);
    // This becomes the window's own layout, so the window must not have one yet.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void scrollFocusIntoView(QScrollArea& area)
{
    // The ring, and a little of what lies around the control.
    constexpr int kRingRoom = int(FocusRing::kGap + FocusRing::kWidth) + 4;
    QScrollArea* const watched = &area;
    // The area is the connection's context, which ends it when the area is destroyed. now is null
    // when no widget has the focus.
    QObject::connect(qApp, &QApplication::focusChanged, watched, [watched](QWidget*, QWidget* now) {
        if (now && watched->widget() && watched->widget()->isAncestorOf(now))
            watched->ensureWidgetVisible(now, kRingRoom, kRingRoom);
    });
}

} // namespace quillon::ui
