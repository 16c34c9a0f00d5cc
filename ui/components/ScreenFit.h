#pragma once
// Keeps a top-level window within the screen it opens on. A screen's available area can be
// smaller than a window's designed size and minimum (a small screen, or a large scale: 1920 by
// 1080 pixels at a scale of 2 are 960 by 540 points); the window's minimum, maximum and size are
// then cut to the area less the window manager's frame, and its whole frame is placed on the
// area, moved as little as it takes. On a screen with room the window keeps its designed sizes.
// Each show fits the window anew with the frame's margins as Qt knows them, and the first
// exposure after it once more, when the window manager has framed the window and its margins
// are known. Main thread only; lives as long as the window.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>

class QScrollArea;
class QWidget;

namespace quillon::ui {

// `frame` cut to the size of `area`, then moved the least that puts it wholly on `area`.
QRect fittedFrame(const QRect& frame, const QRect& area);

class ScreenFit : public QObject
{
public:
    // The window's minimum and maximum as they are now are its designed ones.
    explicit ScreenFit(QWidget& window);

    // Fits the window to its screen now.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    const QSize m_minimum;
    const QSize m_maximum;
    // The window on screen, whose first exposure after a show fits it with the real frame.
    QPointer<QWindow> m_watchedWindow;
    bool m_framePending = false;
};

// Puts `content`, of a size of its own, in the window through a scroll area that shows its bars
// only while the window is smaller than the content: a window cut to a small screen keeps every
// part of it within reach.
void holdScrollingWhenCut(QWidget& window, QWidget& content);

// The control in the area's content that takes the keyboard focus is scrolled into view, with
// room for its focus ring.
void scrollFocusIntoView(QScrollArea& area);

} // namespace quillon::ui
