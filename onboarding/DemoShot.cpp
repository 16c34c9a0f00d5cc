/*
 * Paints the picture anew at each paint event in three layers: the rounded panel, the drawing for
 * the action's kind, and the border on top. Most measures are shares of the widget's size, with
 * lower limits where a small picture would lose its shapes. The drawing methods share one painter:
 * they start with no pen set and may leave their own pen and brush behind.
 */
#include "onboarding/DemoShot.h"

#include "onboarding/OnboardingPalette.h"
#include "pointing/PointerColor.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillon::onboarding {

namespace {

constexpr double kCornerRadius = 6;
constexpr double kRingAlpha = 0.95;
constexpr double kDotStep = 7;
constexpr double kDotFirst = 6;
constexpr double kDot = 1.2;
constexpr int kScribbleSegments = 24;
constexpr double kScribbleSpan = 0.6;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QColor ringColour()
{
    return withAlpha(PointerColor::current().color(), kRingAlpha);
}

} // namespace

DemoShot::DemoShot(LearnSeen kind, QSize size, QWidget* parent)
    : QWidget(parent)
    , m_kind(std::move(kind))
{
    setFixedSize(size);
}

void DemoShot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The panel is filled without an outline, and the drawing methods rely on this: their first
    // shapes set a brush but no pen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kPanel.in(*this));
    painter.drawRoundedRect(rect(), kCornerRadius, kCornerRadius);
    switch (m_kind.kind) {
    case LearnSeen::Kind::point:
        drawPoint(painter);
        break;
    case LearnSeen::Kind::click:
        drawClick(painter);
        break;
    case LearnSeen::Kind::select:
    case LearnSeen::Kind::clickSelect:
        drawSelection(painter);
        break;
    }
    // Pen and brush are both set anew because the drawing methods leave theirs behind; a leftover
    // brush would fill the whole picture over.
    painter.setPen(QPen(palette::kLine.in(*this), 1));
    painter.setBrush(Qt::NoBrush);
    // The half pixel inset puts the middle of the 1 wide line on pixel centres, so the border is
    // sharp and lies wholly inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                            kCornerRadius);
}

void DemoShot::drawPoint(QPainter& painter) const
{
    const double w = width();
    const double h = height();
    painter.setBrush(withAlpha(palette::kInkMuted.in(*this), 0.35));
    // Dots start at 6, 13, 20 and so on in both directions until the edge is reached.
    for (double x = kDotFirst; x < w; x += kDotStep) {
        for (double y = kDotFirst; y < h; y += kDotStep)
            painter.drawEllipse(QRectF(x, y, kDot, kDot));
    }
    const QPointF centre(w / 2, h / 2);
    // The scribble's path for a parameter u, with its tip at u = 1. The swing is in fixed pixels,
    // at most 13 + 5 = 18 sideways and 6 up or down from the centre, and does not grow with the
    // widget.
    const auto at = [centre](double u) {
        return QPointF(centre.x() + 13 * std::sin(7.3 * u) + 5 * std::sin(13 * u),
                       centre.y() + 6 * std::cos(9.1 * u));
    };
    const QColor accent = palette::kAccent.in(*this);
    // A pen has one width along its line, so the tapering trail is made of 24 short lines. The
    // first has opacity 0.25 and width 0.5, the last about 0.97 and 2.4.
    for (int i = 0; i < kScribbleSegments; ++i) {
        const double share = double(i) / kScribbleSegments;
        painter.setPen(QPen(withAlpha(accent, 0.25 + 0.75 * share), 0.5 + 2 * share, Qt::SolidLine,
                            Qt::RoundCap));
        // For i = 0 the line starts at u = 1 - 0.6 = 0.4; for i = 23 it ends at u = 1. Each line
        // ends where the next begins, so the trail has no gaps.
        painter.drawLine(at(1 - (kScribbleSegments - i) * kScribbleSpan / kScribbleSegments),
                         at(1 - (kScribbleSegments - 1 - i) * kScribbleSpan / kScribbleSegments));
    }
    // Without this the last line's pen would outline the tip and make it larger than its radius of
    // 2.
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(at(1), 2, 2);
}

void DemoShot::drawClick(QPainter& painter) const
{
    const double w = width();
    const double h = height();
    const double buttonWidth = 0.46 * w;
    // At least 8 high, so that the button and the ring sized from it stay visible in a low
    // picture.
    const double buttonHeight = std::max(0.24 * h, 8.0);
    const QRectF button((w - buttonWidth) / 2, (h - buttonHeight) / 2, buttonWidth, buttonHeight);
    if (m_kind.button) {
        painter.setBrush(palette::kInk.in(*this));
        painter.drawRoundedRect(button, buttonHeight / 2, buttonHeight / 2);
        painter.setBrush(withAlpha(palette::kPaper.in(*this), 0.8));
        // The bar that stands for the button's label: 44% of its width and 20% of its height,
        // centred.
        painter.drawRoundedRect(button.adjusted(0.28 * buttonWidth, 0.4 * buttonHeight,
                                                -0.28 * buttonWidth, -0.4 * buttonHeight),
                                1, 1);
    }
    // A click on the button lands right of its centre; beside it, the ring stands alone.
    const QPointF ring = button.center() + QPointF(m_kind.button ? 0.12 * buttonWidth : 0, 0);
    painter.setPen(QPen(ringColour(), 1.6));
    painter.setBrush(Qt::NoBrush);
    // The radius follows the button's height: at a picture height of 100 the button is 24 high and
    // the ring's radius is 21.6, so it reaches past the button above and below.
    painter.drawEllipse(ring, 0.9 * buttonHeight, 0.9 * buttonHeight);
}

void DemoShot::drawSelection(QPainter& painter) const
{
    const double w = width();
    const double h = height();
    const double thickness = std::max(0.09 * h, 3.0);
    const double left = 0.14 * w;
    const double length = 0.86 * w - left;
    // This is the top edge of the middle line, not its centre; the offsets below are counted from
    // it.
    const double middle = h / 2 - thickness / 2;
    const double radius = thickness / 2;
    const QColor muted = palette::kInkMuted.in(*this);
    painter.setBrush(withAlpha(muted, 0.55));
    painter.drawRoundedRect(QRectF(left, middle, length, thickness), radius, radius);
    painter.setBrush(withAlpha(muted, 0.25));
    // Tops 2.6 thicknesses apart leave gaps of 1.6 between the lines. The outer two are fainter
    // and shorter, like the text around the selected line.
    painter.drawRoundedRect(QRectF(left, middle - 2.6 * thickness, 0.8 * length, thickness), radius,
                            radius);
    painter.drawRoundedRect(QRectF(left, middle + 2.6 * thickness, 0.6 * length, thickness), radius,
                            radius);
    // It starts 0.7 of a thickness above the line and is 2.4 tall, so it stands out by 0.7 below
    // as well and shares the line's centre, where the ring goes.
    const QRectF selection(left + 0.3 * length, middle - 0.7 * thickness, 0.42 * length,
                           2.4 * thickness);
    // With parentheses this is the widget's own Qt palette, which holds the highlight colour; the
    // names with "::" come from the onboarding's palette namespace.
    painter.setBrush(withAlpha(palette().color(QPalette::Highlight), 0.75));
    painter.drawRoundedRect(selection, 1.5, 1.5);
    if (m_kind.kind == LearnSeen::Kind::clickSelect) {
        painter.setPen(QPen(ringColour(), 1.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(selection.center(), 2.2 * thickness, 2.2 * thickness);
    }
}

} // namespace quillon::onboarding
