#pragma once
// A hover look read from a widget's pixels: at rest, half-way through its fade and at its end,
// on the animation clock of the test.

#include "tests/support/VirtualAnimationClock.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdlib>

namespace quillon::testing {

struct HoverFrames
{
    QImage rest;
    QImage halfWay;
    QImage end;

    // Where the rest and the end differ most, how far the half-way frame has come: 0 at rest,
    // 1 at the end.
    double halfWayAlong() const
    {
        const auto distance = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
        };
        QPoint most;
        int largest = 0;
        for (int y = 0; y < rest.height(); ++y)
            for (int x = 0; x < rest.width(); ++x)
                if (const int d = distance(rest.pixel(x, y), end.pixel(x, y)); d > largest) {
                    largest = d;
                    most = {x, y};
                }
        if (largest == 0)
            return 0;
        return double(distance(rest.pixel(most), halfWay.pixel(most))) / largest;
    }
};

// Moves the pointer onto the widget (already on screen) and reads its look along the fade.
inline HoverFrames hoverFrames(QWidget& widget, std::chrono::milliseconds pace,
                               VirtualAnimationClock& clock)
{
    // Shown under the pointer, the widget may hear of it once it is on screen: the pointer
    // leaves first.
    clock.step(std::chrono::milliseconds(0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
    clock.step(std::chrono::milliseconds(0));
    clock.step(2 * pace);
    HoverFrames frames;
    frames.rest = widget.grab().toImage();
    const QPointF inside(widget.width() / 2.0, widget.height() / 2.0);
    QEnterEvent enter(inside, inside, widget.mapToGlobal(inside));
    QApplication::sendEvent(&widget, &enter);
    clock.step(std::chrono::milliseconds(0));
    clock.step(pace / 2);
    frames.halfWay = widget.grab().toImage();
    clock.step(pace);
    frames.end = widget.grab().toImage();
    return frames;
}

} // namespace quillon::testing
