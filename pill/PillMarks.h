#pragma once
// The pill's small moving marks: the waveform of recent audio levels (horizontal at the bottom,
// upright at a side), the breathing recording dot and the spinner.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

class QPainter;

namespace quillon::pill {

enum class WaveformAxis { horizontal, vertical };

// The waveform's gain: a level of 1 makes the middle bar 20 points long, upright 18.
inline constexpr double kWaveformGain = 17;
inline constexpr double kVerticalWaveformGain = 15;
inline constexpr double kBarThickness = 3;
inline constexpr double kBarSpacing = 2.5;
inline constexpr double kShortestBar = 3;
// The extent across the bars, whatever their lengths.
inline constexpr double kWaveformDepth = 22;
inline constexpr double kLeastDotOpacity = 0.35;
inline constexpr double kDotBreath = 0.9;   // seconds each way
inline constexpr double kSpinnerTurn = 0.8; // seconds per turn
inline constexpr double kSpinnerArc = 0.72; // of the circle
inline constexpr double kSpinnerSize = 13;
inline constexpr double kDotSize = 8;

// The length of bar i of the levels: an envelope that is fullest in the middle scales the level.
double barLength(const std::vector<double>& levels, size_t index, double gain);
// 15 bars: 80 × 22 points (horizontal).
QSizeF waveformSize(size_t barCount, WaveformAxis axis);

// Oldest bar at the left, or at the bottom when upright.
void drawWaveform(QPainter& painter, const QRectF& area, const std::vector<double>& levels,
                  WaveformAxis axis);
// The dot's opacity `seconds` into its breath: from 1 down to 0.35 and back, eased.
double dotOpacity(double seconds);
void drawPulsingDot(QPainter& painter, const QPointF& centre, const QColor& color, double seconds);
// The arc's turn `seconds` after it was shown, in degrees.
double spinnerAngle(double seconds);
void drawSpinner(QPainter& painter, const QPointF& centre, double seconds);

} // namespace quillon::pill
