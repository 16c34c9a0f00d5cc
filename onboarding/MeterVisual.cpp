/*
 * Paints a microphone badge above a row of level bars. setState() takes each new level and either
 * jumps m_shownLevel to it or eases it there, and painting reads only m_shownLevel, never the
 * target. A repaint comes from a state change, an easing step or the frame timer, which keeps the
 * wobble going while a level is up.
 */
#include "onboarding/MeterVisual.h"

#include "onboarding/OnboardingPalette.h"
#include "platform/Appearance.h"
#include "ui/looks/Mirroring.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace quillon::onboarding {

namespace {

constexpr int kFrameMilliseconds = 33;
constexpr double kActiveFill = 0.1;
constexpr double kActiveRing = 0.25;

// A microphone: capsule head, cradle and stand, drawn into the square.
void drawMicrophone(QPainter& painter, const QRectF& square, const QColor& colour)
{
    // Shapes are laid out on a 26-unit grid: the 72-point badge inset by 23 on each side leaves 26
    // points, so one unit is one point there.
    const double unit = square.width() / 26;
    const QPointF centre = square.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QRectF head(centre.x() - 4.5 * unit, centre.y() - 11 * unit, 9 * unit, 15 * unit);
    painter.drawRoundedRect(head, 4.5 * unit, 4.5 * unit);
    QPen pen(colour, 2 * unit, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF cradle(centre.x() - 7.5 * unit, centre.y() - 6 * unit, 15 * unit, 14 * unit);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // draws the lower half, whose bottom meets the stand at 8 units.
    painter.drawArc(cradle, 180 * 16, 180 * 16);
    painter.drawLine(QPointF(centre.x(), centre.y() + 8 * unit),
                     QPointF(centre.x(), centre.y() + 12 * unit));
}

} // namespace

MeterVisual::MeterVisual(QWidget* parent)
    : QWidget(parent)
{
    // 19 bars of 5 with 18 gaps of 4 give a width of 167; 72 + 26 + 64 gives a height of 162.
    setFixedSize(int(kBars * kBarWidth + (kBars - 1) * kBarSpacing),
                 int(kBadgeSize + kSpacing + kMeterHeight));
    m_clock.start();
    m_frames.setInterval(kFrameMilliseconds);
    QObject::connect(&m_frames, &QTimer::timeout, this, [this] { update(); });
    m_ease = new QVariantAnimation(this);
    m_ease->setDuration(int(kLevelEase.count()));
    m_ease->setEasingCurve(QEasingCurve::OutQuad);
    QObject::connect(m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shownLevel = value.toDouble();
        runFrames();
        update();
    });
}

void MeterVisual::setState(double level, bool active)
{
    m_level = active ? level : 0;
    m_active = active;
    m_ease->stop();
    if (platform::appearance().reduceMotion() || !isVisible()) {
        m_shownLevel = m_level;
    } else if (m_shownLevel != m_level) {
        // Easing starts from what is shown, so a level arriving mid-ease causes no jump.
        m_ease->setStartValue(m_shownLevel);
        m_ease->setEndValue(m_level);
        m_ease->start();
    }
    runFrames();
    update();
}

// Frames run only while the bars move.
void MeterVisual::runFrames()
{
    // Both levels count: a rise begins with nothing shown yet, and a fall still shows bars after
    // the target is 0.
    const bool moving = m_shownLevel > 0 || m_level > 0;
    // Starting an active QTimer restarts its interval, so frequent level changes could hold back
    // its ticks.
    if (moving && !m_frames.isActive())
        m_frames.start();
    else if (!moving)
        m_frames.stop();
}

double MeterVisual::barHeight(int n, double level, double t)
{
    // The envelope peaks at 1 for the middle bar (n = 9) and falls to about 0.16 at both ends.
    // Wobble stays within 0.65 to 1, so at level 1 the middle bar moves between 43.35 and 64,
    // while level 0 leaves every bar a 5-point dot.
    const double envelope = std::sin(std::numbers::pi * (n + 1) / 20.0);
    const double wobble = 0.65 + 0.35 * std::abs(std::sin(0.9 * n + 6 * t));
    return kBarWidth + (kMeterHeight - kBarWidth) * level * envelope * wobble;
}

void MeterVisual::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette::kAccent.in(*this);
    const QRectF badge((width() - kBadgeSize) / 2, 0, kBadgeSize, kBadgeSize);
    QColor fill = m_active ? accent : palette::kCard.in(*this);
    if (m_active)
        fill.setAlphaF(kActiveFill);
    QColor ring = m_active ? accent : palette::kLine.in(*this);
    if (m_active)
        ring.setAlphaF(kActiveRing);
    painter.setPen(QPen(ring, 1));
    painter.setBrush(fill);
    painter.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
    drawMicrophone(painter, badge.adjusted(23, 23, -23, -23),
                   m_active ? accent : palette::kInkMuted.in(*this));

    const double t = m_clock.elapsed() / 1000.0;
    const double meterTop = kBadgeSize + kSpacing;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_active ? accent : palette::kLine.in(*this));
    for (int n = 0; n < kBars; ++n) {
        const double height = barHeight(n, m_shownLevel, t);
        // The bars run from the leading edge.
        const QRectF bar = ui::visualRect(
            *this, QRectF(rect()),
            QRectF(n * (kBarWidth + kBarSpacing), meterTop + (kMeterHeight - height) / 2,
                   kBarWidth, height));
        painter.drawRoundedRect(bar, kBarWidth / 2, kBarWidth / 2);
    }
}

} // namespace quillon::onboarding
