/*
 * Paints a filled circle in a fixed square box whose side is the diameter rounded up.
 */
#include "ui/looks/BrandDot.h"

#include "ui/looks/Palette.h"

#include <QPainter>

#include <cmath>

namespace quillon::ui {

BrandDot::BrandDot(double diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setFixedSize(sizeHint());
}

QSize BrandDot::sizeHint() const
{
    const int side = int(std::ceil(m_diameter));
    return {side, side};
}

void BrandDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::brand());
    // Taken in floating point, because an integer rectangle's centre is rounded: a diameter of 7.5
    // gives a box of 8 and a centre at 4, not 3.
    const QPointF centre = QRectF(rect()).center();
    painter.drawEllipse(centre, m_diameter / 2, m_diameter / 2);
}

} // namespace quillon::ui
