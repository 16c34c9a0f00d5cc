/*
 * Cuts a widened check stroke out of a disc to make a single path, and fills that path in a
 * fixed-size widget whose colour is resolved at each paint.
 */
#include "ui/looks/CheckCircle.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

namespace quillon::ui {

namespace {

// The check's stroke, as a share of the diameter.
constexpr double kCheckWidth = 0.11;

} // namespace

QPainterPath checkCircleShape(const QRectF& rect)
{
    const double d = std::min(rect.width(), rect.height());
    const QRectF circle(rect.center() - QPointF(d / 2, d / 2), QSizeF(d, d));
    // Takes shares of the diameter, so the check scales with the circle: at a diameter of 20,
    // (0.29, 0.52) lies 5.8 right of the corner and 10.4 below it.
    const auto at = [&](double x, double y) {
        return circle.topLeft() + QPointF(x * d, y * d);
    };
    QPainterPath check(at(0.29, 0.52));
    check.lineTo(at(0.44, 0.67));
    check.lineTo(at(0.72, 0.36));
    QPainterPathStroker stroker;
    stroker.setWidth(kCheckWidth * d);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath disc;
    disc.addEllipse(circle);
    return disc.subtracted(stroker.createStroke(check));
}

CheckCircle::CheckCircle(double size, DynamicColor colour, int above, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_colour(colour)
    , m_above(above)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize CheckCircle::sizeHint() const
{
    // Rounded up so that a fractional diameter is not clipped: 17.5 gives a widget 18 wide.
    const int side = int(std::ceil(m_size));
    return {side, side + m_above};
}

void CheckCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(checkCircleShape(QRectF(0, m_above, m_size, m_size)), m_colour.in(*this));
}

} // namespace quillon::ui
