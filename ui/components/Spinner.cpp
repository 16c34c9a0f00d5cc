/*
 * Draws a three-quarter ring at a given angle: a free function paints it with a caller's painter,
 * and the widget passes its Turn's value to that function on each paint.
 */
#include "ui/components/Spinner.h"

#include "ui/looks/Motion.h"

#include <QPainter>

#include <cmath>

namespace quillon::ui {

void paintSpinner(QPainter& painter, const QRectF& box, const QColor& colour, double turn)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, spinner::kLineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = box.adjusted(spinner::kLineWidth / 2, spinner::kLineWidth / 2,
                                     -spinner::kLineWidth / 2, -spinner::kLineWidth / 2);
    // Qt counts angles anticlockwise: the ring's gap goes round clockwise.
    const int start = int(std::lround((90 - 360 * turn) * 16));
    // Angles are in sixteenths of a degree. Turn 0 starts at 1440, the top, and leaves the upper
    // right quarter open; turn 0.25 starts at 0 and leaves the lower right one.
    painter.drawArc(ring, start, 270 * 16);
    painter.restore();
}

Spinner::Spinner(double side, DynamicColor colour, QWidget* parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_turn(new Turn(*this, spinner::kRound))
{
    const int whole = int(std::ceil(side));
    setFixedSize(whole, whole);
}

double Spinner::turn() const
{
    return m_turn->value();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSpinner(painter, QRectF(rect()), m_colour.in(*this), m_turn->value());
}

} // namespace quillon::ui
