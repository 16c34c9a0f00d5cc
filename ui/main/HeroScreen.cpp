/*
 * Paints a fixed 262 by 150 picture from constants; only the bubble's colour, given to the
 * constructor, and its translated sentence come from outside. paintEvent() runs four painters from
 * back to front, each with absolute coordinates in the widget, so moving one piece does not move
 * the others. The loop and the arrow are computed as geometry first and then stroked or filled.
 * Each painter sets the pen and brush it needs, because the previous one leaves its own behind.
 */
#include "ui/main/HeroScreen.h"

#include "services/L.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Palette.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <numbers>

namespace quillon::ui {

namespace {

// Bar heights in pixels. Their count also sets the pill's width, and the tallest, 13, has to stay
// within the pill's height of 24.
constexpr std::array<double, 7> kSoundBars{4, 9, 13, 7, 11, 5, 8};
// One opacity for each part of the loop, faint at its start and solid at its end; paintLoop()
// indexes it by segment, so it needs Loop::kSegments entries.
constexpr std::array<double, 3> kSegmentOpacities{0.3, 0.65, 1.0};
// In radians, about 3.4 degrees. With y growing downwards, the signs used in points() raise the
// loop's right side.
constexpr double kLoopTurn = 0.06;

QColor white(double opacity)
{
    QColor colour(Qt::white);
    colour.setAlphaF(opacity);
    return colour;
}

QColor black(double opacity)
{
    QColor colour(Qt::black);
    colour.setAlphaF(opacity);
    return colour;
}

// The same sign as `value`, of |value| raised to `power`: the loop is fuller than an ellipse.
double signedPower(double value, double power)
{
    // std::pow of a negative base with a fractional exponent is not a number, so the sign is taken
    // off and put back. A power below 1 pushes values outwards: 0.5 to the power 0.8 is about
    // 0.57.
    return std::copysign(std::pow(std::abs(value), power), value);
}

} // namespace

std::vector<QPointF> HeroScreen::Loop::points() const
{
    constexpr double kPi = std::numbers::pi;
    std::vector<QPointF> points;
    // The bound is inclusive, so kLastPoint itself is a valid index, which paintLoop() relies on.
    for (int i = 0; i <= kLastPoint; ++i) {
        const double u = double(i) / kLastPoint;
        // The angle runs from -2.44 pi to -0.24 pi, which is 1.1 turns, so the stroke passes its
        // own start by a tenth of a turn.
        const double t = -2.44 * kPi + 2.2 * kPi * u;
        // The radius grows from 0.88 to 1.04 of its nominal size. One full turn after the start it
        // is about 1.03, so the overlapping end runs outside the beginning instead of on top of
        // it.
        const double widening = 0.88 + 0.16 * u;
        const double x = signedPower(std::cos(t), 0.8) * rx * widening;
        const double y = signedPower(std::sin(t), 0.8) * ry * widening;
        points.emplace_back(center.x() + x * std::cos(kLoopTurn) + y * std::sin(kLoopTurn),
                            center.y() - x * std::sin(kLoopTurn) + y * std::cos(kLoopTurn));
    }
    return points;
}

QPainterPath HeroScreen::arrow(const QRectF& rect)
{
    // The scale comes from the width alone. The corners span 11 by 17 units, so a rectangle 22
    // wide gives an arrow 34 tall, whatever the rectangle's height.
    const double unit = rect.width() / 11;
    const QPointF corners[] = {{0, 0},    {0, 15},     {3.8, 11.4}, {6.3, 17},
                               {8.6, 16}, {6.2, 10.6}, {11, 10.6}};
    QPainterPath path;
    for (const QPointF& corner : corners) {
        const QPointF at = rect.topLeft() + corner * unit;
        path.elementCount() == 0 ? path.moveTo(at) : path.lineTo(at);
    }
    path.closeSubpath();
    return path;
}

QPainterPath HeroScreen::bubble(const QRectF& rect)
{
    constexpr double kRadius = 9;
    QPainterPath path;
    path.addRoundedRect(rect, kRadius, kRadius);
    QPainterPath tail;
    // The tail's base lies 5 above the bottom edge, inside the body, and its tip 7 below it, so
    // the shape reaches beyond `rect`.
    tail.moveTo(rect.right() - 15, rect.bottom() - 5);
    tail.lineTo(rect.right() - 7, rect.bottom() + 7);
    tail.lineTo(rect.right() - 24, rect.bottom() - 5);
    tail.closeSubpath();
    // Merged into one outline: with the path's default odd-even fill, simply adding the tail would
    // leave a hole where it overlaps the body.
    return path.united(tail);
}

HeroScreen::HeroScreen(QColor ivory, QWidget* parent)
    : QWidget(parent)
    , m_ivory(ivory)
{
    setFixedSize(kSize);
    // Keeps a right-to-left interface from mirroring the alignment of the bubble's text, as the
    // rest stands at fixed coordinates.
    setLayoutDirection(Qt::LeftToRight);
    // Clicks and hovering go to the widget beneath, as if the picture were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void HeroScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintWindow(painter);
    paintLoop(painter);
    paintBubble(painter);
    paintPill(painter);
}

void HeroScreen::paintWindow(QPainter& painter) const
{
    const QRectF window(0, 0, kSize.width(), kWindowHeight);
    painter.setPen(QPen(white(0.13), 1));
    painter.setBrush(white(0.07));
    // The inset of half a pixel puts the 1-pixel outline on whole pixels instead of smearing it
    // over two.
    painter.drawRoundedRect(window.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    for (int dot = 0; dot < 3; ++dot)
        fillCapsule(painter, QRectF(13 + dot * 12, 11, 7, 7), white(0.22));
    // The rows at x 14 form the sidebar and those at x 76 the main column, the first of them
    // thicker and brighter, like a title.
    const struct
    {
        QRectF rect;
        double opacity;
    } lines[] = {
        {{14, 36, 44, 5}, 0.14},  {{14, 48, 36, 5}, 0.14},  {{14, 60, 40, 5}, 0.14},
        {{76, 32, 118, 7}, 0.24}, {{76, 48, 150, 5}, 0.12}, {{76, 58, 104, 5}, 0.12},
    };
    for (const auto& line : lines)
        fillCapsule(painter, line.rect, white(line.opacity));
    // Centred on (186, 92), the same point as kLoop's centre: move one and the loop no longer
    // circles the button.
    const QRectF button(186 - 40, 92 - 13, 80, 26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.9));
    painter.drawRoundedRect(button, 7, 7);
    fillCapsule(painter, QRectF(button.center() - QPointF(19, 2.5), QSizeF(38, 5)), black(0.55));
}

void HeroScreen::paintLoop(QPainter& painter) const
{
    const std::vector<QPointF> points = kLoop.points();
    for (int segment = 0; segment < Loop::kSegments; ++segment) {
        const int first = 60 * segment;
        // Neighbouring parts share a step so that no gap shows between them: 0 to 61, 60 to 121,
        // then 120 to 180. The last would reach 181, past the end of the points, hence the limit.
        const int last = std::min(first + 61, Loop::kLastPoint);
        QPainterPath stroke(points[std::size_t(first)]);
        for (int i = first + 1; i <= last; ++i)
            stroke.lineTo(points[std::size_t(i)]);
        painter.setPen(QPen(white(kSegmentOpacities[std::size_t(segment)]), 3, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(stroke);
    }
    const QPointF end = points.back();
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(palette::brand());
    painter.drawEllipse(QRectF(end - QPointF(4.5, 4.5), QSizeF(9, 9)));
    // The frame's top left corner, which is the arrow's tip, lands 2.5 right of and below the
    // loop's end, so the tip overlaps the dot and must be drawn after it.
    const QRectF arrowFrame(end + QPointF(8, 11) - QPointF(5.5, 8.5), QSizeF(11, 17));
    painter.setPen(QPen(black(0.85), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow(arrowFrame));
}

void HeroScreen::paintBubble(QPainter& painter) const
{
    constexpr double kPaddingX = 9;
    constexpr double kPaddingY = 6;
    const QString sample = L(QStringLiteral("main.home.hero.sample"));
    // The widest bubble less its padding, 108 - 18 = 90. The font and the shown text are fitted to
    // this same width.
    const double room = kBubbleMaxWidth - 2 * kPaddingX;
    // Sizes are pixels here: a point size would be scaled by the screen's resolution.
    const QFont font =
        fittedFont(systemFont(kSampleSize, QFont::Medium), sample, room, kSampleSmallestScale);
    const QFontMetricsF metrics(font);
    const QString shown = fittedText(font, sample, room);
    // The bubble hugs its text: an advance of 60 gives a width of 78, and the width stops at 108.
    const QRectF rect(10, 82,
                      std::min(kBubbleMaxWidth, metrics.horizontalAdvance(shown) + 2 * kPaddingX),
                      metrics.height() + 2 * kPaddingY);
    const QPainterPath shape = bubble(rect);
    // The shadow: the shape in translucent black, softened by a few offset copies.
    constexpr double kShadowDrop = 2;
    constexpr int kShadowSteps = 4;
    painter.setPen(Qt::NoPen);
    for (int step = 0; step < kShadowSteps; ++step) {
        // Each copy has an opacity of 0.0625. Where all four overlap they add up to about 0.23,
        // and below the bubble, where fewer reach, the shadow fades out.
        painter.setBrush(black(0.25 / kShadowSteps));
        painter.drawPath(shape.translated(0, kShadowDrop + step * 0.5));
    }
    painter.setBrush(m_ivory);
    painter.drawPath(shape);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(0.1, 0.1, 0.1));
    painter.drawText(rect.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void HeroScreen::paintPill(QPainter& painter) const
{
    constexpr double kHeight = 24;
    constexpr double kPaddingX = 11;
    constexpr double kDot = 7;
    constexpr double kBarWidth = 2.5;
    constexpr double kBarSpacing = 2.5;
    constexpr double kSpacing = 6;
    // Seven bars and the six gaps between them: 17.5 + 15 = 32.5, which makes the pill 67.5 wide.
    const double bars = kSoundBars.size() * kBarWidth + (kSoundBars.size() - 1) * kBarSpacing;
    const double width = 2 * kPaddingX + kDot + kSpacing + bars;
    // Centred across the 262-wide picture, from y 122 to 146, which leaves 4 below it.
    const QRectF pill(131 - width / 2, 134 - kHeight / 2, width, kHeight);
    painter.setPen(QPen(white(0.2), 0.5));
    painter.setBrush(black(0.9));
    painter.drawRoundedRect(pill.adjusted(0.25, 0.25, -0.25, -0.25), kHeight / 2, kHeight / 2);
    const double middle = pill.center().y();
    fillCapsule(painter, QRectF(pill.left() + kPaddingX, middle - kDot / 2, kDot, kDot),
                palette::brand());
    // With the pill's left edge at 97.25 the bars start at 121.25 and end at 153.75, exactly the
    // padding of 11 from its right edge at 164.75.
    double x = pill.left() + kPaddingX + kDot + kSpacing;
    for (const double height : kSoundBars) {
        fillCapsule(painter, QRectF(x, middle - height / 2, kBarWidth, height), white(0.92));
        x += kBarWidth + kBarSpacing;
    }
}

} // namespace quillon::ui
