#pragma once
// A widget laid out in a new place glides there from where it was drawn: it is drawn displaced
// by the distance, which eases to nothing. Where the desktop asks for reduced motion, or the
// widget is not on screen, it stands in its new place at once.

#include <QEasingCurve>
#include <QPoint>

#include <chrono>

class QWidget;

namespace quillon::ui {

namespace glide {

// Starts the glide of `target`, drawn `displacement` away from the place it was just given.
void from(QWidget& target, QPoint displacement, std::chrono::milliseconds duration,
          QEasingCurve::Type curve);
// How far from its place the widget is drawn now.
QPoint displacement(const QWidget& target);

} // namespace glide

} // namespace quillon::ui
