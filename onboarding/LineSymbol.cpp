/*
 * Paints one of three symbols into a fixed square, with the shapes given as shares of that square
 * so that they scale with the size, while the stroke widths and the corner radius stay constant.
 */
#include "onboarding/LineSymbol.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillon::onboarding {

namespace {

constexpr double kOpenStroke = 1.4;
constexpr double kCheckStroke = 1.6;
constexpr double kWindowStroke = 1.3;
constexpr double kWindowRadius = 2;

} // namespace

LineSymbol::LineSymbol(Shape shape, double size, ui::DynamicColor colour, QWidget* parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_colour(colour)
{
    // Rounded to whole pixels, as a widget's size is an integer: 15.5 gives 16.
    const int side = int(std::lround(size));
    setFixedSize(side, side);
}

void LineSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = m_colour.in(*this);
    // Half a pixel in on each side: a widget of 16 gives a box from 0.5 to 15.5, 15 wide.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (m_shape) {
    case Shape::checked: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(box);
        // A white check across the middle, as the filled check mark is drawn.
        QPainterPath check;
        check.moveTo(box.left() + box.width() * 0.28, box.top() + box.height() * 0.52);
        check.lineTo(box.left() + box.width() * 0.44, box.top() + box.height() * 0.68);
        check.lineTo(box.left() + box.width() * 0.73, box.top() + box.height() * 0.34);
        painter.setPen(QPen(Qt::white, kCheckStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
        break;
    }
    case Shape::open:
        painter.setPen(QPen(colour, kOpenStroke));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so the circle is drawn in by half the stroke, 0.7; its outer
        // edge then meets the box, as the filled circle's does.
        painter.drawEllipse(box.adjusted(kOpenStroke / 2, kOpenStroke / 2, -kOpenStroke / 2,
                                         -kOpenStroke / 2));
        break;
    case Shape::windows: {
        // The back window up and to the right of the front one.
        painter.setPen(QPen(colour, kWindowStroke));
        painter.setBrush(Qt::NoBrush);
        const double w = box.width() * 0.68;
        const double h = box.height() * 0.56;
        const QRectF back(box.right() - w, box.top() + box.height() * 0.12, w, h);
        const QRectF front(box.left(), box.bottom() - h - box.height() * 0.12, w, h);
        painter.drawRoundedRect(back, kWindowRadius, kWindowRadius);
        // The front window is filled and drawn last, so it hides the back window's outline where
        // they overlap. In a box 15 wide both are 10.2 by 8.4.
        painter.setBrush(colour);
        painter.drawRoundedRect(front, kWindowRadius, kWindowRadius);
        break;
    }
    }
}

} // namespace quillon::onboarding
