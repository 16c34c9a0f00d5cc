/*
 * Draws one frame of a shaking arrow with a fading trail, worked out from the time alone. The
 * functions in wiggle turn a time into a phase, the phase into an offset and a run of trail
 * segments; paintEvent calls them and paints card, trail and arrow in that order. Nothing is kept
 * between frames, so any frame can be drawn without the ones before it.
 */
#include "onboarding/WiggleDemo.h"

#include "onboarding/OnboardingPalette.h"
#include "pointing/PointerColor.h"
#include "ui/looks/CardShape.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace quillon::onboarding {

namespace wiggle {

namespace {
constexpr double kSideways = 11;
constexpr double kSidewaysRate = 4.8;
constexpr double kWobble = 3;
constexpr double kWobbleRate = 9.6;
constexpr double kWobblePhase = 0.6;
} // namespace

// The envelope rises from 0 to 1 at 0.65 s and is back at 0 at 1.3 s, so the arrow leaves and
// reaches its rest without a jump. At 0.65 s it stands about 4 to the left.
QPointF offset(double s)
{
    if (s < 0 || s >= kShakeLength)
        return {};
    constexpr double pi = std::numbers::pi;
    const double envelope = std::sin(pi * s / kShakeLength);
    return {kSideways * envelope * std::sin(kSidewaysRate * pi * s),
            kWobble * envelope * std::sin(kWobbleRate * pi * s + kWobblePhase)};
}

double phaseAt(double seconds)
{
    const double phase = std::fmod(seconds, kCycle);
    // fmod keeps the sign of the time: -0.5 gives -0.5 and becomes 1.5, while 4.5 gives 0.5.
    return phase < 0 ? phase + kCycle : phase;
}

std::vector<Segment> trail(double phase, QPointF anchor)
{
    std::vector<Segment> segments;
    for (int i = kTrailSegments; i >= 1; --i) {
        const double s0 = phase - kTrailStep * i;
        const double s1 = phase - kTrailStep * (i - 1);
        // Drops pieces from before the cycle or after the shake. At phase 0.1 five segments exist,
        // and from about 1.5 none do.
        if (s0 < 0 || s1 >= kShakeLength)
            continue;
        // Strength runs from 1/13 for the oldest segment to 12/13 for the newest.
        segments.push_back(
            {anchor + offset(s0), anchor + offset(s1), 1 - double(i) / (kTrailSegments + 1)});
    }
    return segments;
}

} // namespace wiggle

namespace {

constexpr double kCornerRadius = 9;
constexpr double kTrailOpacity = 0.85;
constexpr double kTrailWidth = 1;
constexpr double kTrailWidthGrowth = 2.5;
constexpr double kOutlineWidth = 2.2;

// The arrow from its tip, in points.
constexpr QPointF kArrow[] = {{0, 0},      {0, 13},    {3.3, 10}, {5.6, 15},
                              {7.7, 14.1}, {5.4, 9.3}, {9.6, 9.3}};

} // namespace

WiggleDemo::WiggleDemo(QWidget* parent)
    : LivePicture(parent)
{
    setFixedSize(kSize);
}

void WiggleDemo::paintEvent(QPaintEvent*)
{
    ui::paintCard(*this, kCornerRadius, palette::kCard.in(*this), palette::kLine.in(*this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double phase = wiggle::phaseAt(frameSeconds());
    // So that the arrow, drawn from its tip, is centred.
    const QPointF anchor(width() / 2.0 - 3, height() / 2.0 - 6);
    const QColor colour = PointerColor::current().color();
    for (const wiggle::Segment& segment : wiggle::trail(phase, anchor)) {
        QColor faded = colour;
        faded.setAlphaF(kTrailOpacity * segment.strength);
        QPen pen(faded, kTrailWidth + kTrailWidthGrowth * segment.strength, Qt::SolidLine,
                 Qt::RoundCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawLine(segment.from, segment.to);
    }
    const QPointF tip = anchor + wiggle::offset(phase);
    QPainterPath arrow;
    arrow.moveTo(tip + kArrow[0]);
    for (const QPointF& corner : kArrow)
        arrow.lineTo(tip + corner);
    arrow.closeSubpath();
    // The outline goes first: the black fill then covers its inner half and leaves 1.1 of white
    // around the arrow.
    painter.setPen(QPen(Qt::white, kOutlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
}

} // namespace quillon::onboarding
