/*
 * Paints the pill's moving marks from values passed in: the levels for the waveform, elapsed
 * seconds for the dot and the spinner. Nothing is kept between calls, so motion comes from calling
 * again with a later time. Each drawing function restores the painter it was given.
 */
#include "pill/PillMarks.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace quillon::pill {

namespace {

constexpr double kEnvelopeBase = 0.55;
constexpr double kEnvelopeSwing = 0.45;
const QColor kBarColor = QColor::fromRgbF(1, 1, 1, 0.92f);
const QColor kSpinnerColor = QColor::fromRgbF(1, 1, 1, 0.9f);

} // namespace

// The index has to be below the number of levels. With 15 bars at level 1 and a gain of 17, the
// middle bar gets 17 + 3 = 20 and the first about 0.64 * 17 + 3 = 13.8. Levels are not limited
// here, so one above 1 gives a longer bar.
double barLength(const std::vector<double>& levels, size_t index, double gain)
{
    const double n = double(levels.size());
    const double envelope =
        kEnvelopeBase + kEnvelopeSwing * std::sin((double(index) + 1) / (n + 1) * std::numbers::pi);
    return envelope * levels[index] * gain + kShortestBar;
}

QSizeF waveformSize(size_t barCount, WaveformAxis axis)
{
    // Zero bars are handled apart because barCount - 1 is unsigned and would wrap to a huge
    // number. Four bars take 12 + 7.5 = 19.5 points.
    const double along =
        barCount == 0 ? 0 : double(barCount) * kBarThickness + double(barCount - 1) * kBarSpacing;
    return axis == WaveformAxis::horizontal ? QSizeF(along, kWaveformDepth)
                                            : QSizeF(kWaveformDepth, along);
}

void drawWaveform(QPainter& painter, const QRectF& area, const std::vector<double>& levels,
                  WaveformAxis axis)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBarColor);
    // Half the thickness, so a silent bar, as long as it is thick, shows as a round dot.
    const double radius = kBarThickness / 2;
    for (size_t i = 0; i < levels.size(); ++i) {
        const double offset = double(i) * (kBarThickness + kBarSpacing);
        QRectF bar;
        if (axis == WaveformAxis::horizontal) {
            const double length = barLength(levels, i, kWaveformGain);
            bar =
                QRectF(area.left() + offset, area.center().y() - length / 2, kBarThickness, length);
        } else {
            // Newest on top: bar i counts up from the bottom.
            const double length = barLength(levels, i, kVerticalWaveformGain);
            bar = QRectF(area.center().x() - length / 2, area.bottom() - offset - kBarThickness,
                         length, kBarThickness);
        }
        painter.drawRoundedRect(bar, radius, radius);
    }
    painter.restore();
}

double dotOpacity(double seconds)
{
    // Eased in and out over each half of the breath.
    const double phase = std::fmod(std::max(seconds, 0.0), 2 * kDotBreath) / kDotBreath;
    // Folds the second half of the breath back onto the first: at 0.45 and at 1.35 seconds dimming
    // is 0.5 and the opacity 0.675.
    const double dimming = phase <= 1 ? phase : 2 - phase;
    const double eased = (1 - std::cos(dimming * std::numbers::pi)) / 2;
    return 1 - (1 - kLeastDotOpacity) * eased;
}

void drawPulsingDot(QPainter& painter, const QPointF& centre, const QColor& color, double seconds)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // Multiplied in, so a fade already set on the painter still applies.
    painter.setOpacity(painter.opacity() * dotOpacity(seconds));
    painter.setBrush(color);
    painter.drawEllipse(centre, kDotSize / 2, kDotSize / 2);
    painter.restore();
}

double spinnerAngle(double seconds)
{
    // A fifth of a second is a quarter turn, 90 degrees; a negative time counts as 0.
    return std::fmod(std::max(seconds, 0.0), kSpinnerTurn) / kSpinnerTurn * 360;
}

void drawSpinner(QPainter& painter, const QPointF& centre, double seconds)
{
    painter.save();
    painter.setPen(QPen(kSpinnerColor, 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Moved before it is turned, so the arc spins about its own centre rather than around the
    // painter's origin.
    painter.translate(centre);
    painter.rotate(spinnerAngle(seconds));
    // The 2-point stroke straddles the path, so a radius of 5.5 makes the outer edge 13 across.
    const double r = (kSpinnerSize - 2) / 2;
    // Qt counts angles counter-clockwise in sixteenths of a degree.
    painter.drawArc(QRectF(-r, -r, 2 * r, 2 * r), 0, -int(kSpinnerArc * 360 * 16));
    painter.restore();
}

} // namespace quillon::pill
