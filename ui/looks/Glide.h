#pragma once
// A widget laid out in a new place glides there from where it was drawn: it is drawn displaced
// by the distance, which eases to nothing; a scrolled view glides to a new place the same way.
// Where the desktop asks for reduced motion, or the widget is not on screen, it stands in its
// new place at once.

#include <QEasingCurve>
#include <QPoint>

#include <chrono>

class QAbstractSlider;
class QWidget;

namespace quillon::ui {

namespace glide {

// Starts the glide of `target`, drawn `displacement` away from the place it was just given.
void from(QWidget& target, QPoint displacement, std::chrono::milliseconds duration,
          QEasingCurve::Type curve);
// How far from its place the widget is drawn now.
QPoint displacement(const QWidget& target);

// Moves a scroll bar to `to` along the curve, taking over from a glide still running; at once
// where the desktop asks for reduced motion or the bar's window is not on screen.
void scroll(QAbstractSlider& bar, int to, std::chrono::milliseconds duration,
            QEasingCurve::Type curve);

} // namespace glide

} // namespace quillon::ui
