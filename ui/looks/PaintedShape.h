#pragma once
// Keeps a translucent top-level widget shaped to what it paints while nothing composites
// (platform/WindowShape.h): after each repaint, whatever in the window asked for it, the window
// is drawn once more off screen and its shape follows the pixels it drew. While a compositor
// runs the window keeps its soft edges and shadows, and by default takes the clicks only where
// it paints, as it does unshaped: a click on its clear margin reaches the window below. Main
// thread only; lives as long as the window.

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWindow>

#include <optional>

class QWidget;

namespace quillon::ui {

class PaintedShape : public QObject
{
public:
    // Where the window takes clicks while a compositor runs: where it paints, or where its owner
    // sets its input region itself (the pill, whose hover area is wider than its drawing).
    enum class Clicks { wherePainted, setByOwner };

    explicit PaintedShape(QWidget& window, Clicks clicks = Clicks::wherePainted);

    // Draws the window off screen and shapes it now.
    void reshape();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reshapes once the events of the moment are done.
    void queueReshape();
    QRegion paintedRegion() const;
    void takeClicksWherePainted(QWindow& shown);
    void takeClicksEverywhere(QWindow& shown);

    QWidget& m_window;
    const Clicks m_clicks;
    // The input region set while a compositor ran; none while the window takes every click.
    std::optional<QRegion> m_inputRegion;
    // The window on screen whose update requests are watched.
    QPointer<QWindow> m_watchedWindow;
    bool m_queued = false;
};

} // namespace quillon::ui
