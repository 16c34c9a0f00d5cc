#pragma once
// Keeps a translucent top-level widget shaped to what it paints while nothing composites
// (platform/WindowShape.h): after each repaint, whatever in the window asked for it, the window
// is drawn once more off screen and its shape follows the pixels it drew. Main thread only;
// lives as long as the window.

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWindow>

class QWidget;

namespace quillon::ui {

class PaintedShape : public QObject
{
public:
    explicit PaintedShape(QWidget& window);

    // Draws the window off screen and shapes it now.
    void reshape();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reshapes once the events of the moment are done.
    void queueReshape();

    QWidget& m_window;
    // The window on screen whose update requests are watched.
    QPointer<QWindow> m_watchedWindow;
    bool m_queued = false;
};

} // namespace quillon::ui
