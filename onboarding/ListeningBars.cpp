/*
 * Paints a row of rounded bars whose heights follow a sine of the frame's time, each bar a fixed
 * phase ahead of the one before, so that a wave seems to run along the row.
 */
#include "onboarding/ListeningBars.h"

#include "onboarding/OnboardingPalette.h"

#include <QPainter>

#include <cmath>

namespace quillon::onboarding {

namespace {
constexpr double kRate = 6;
constexpr double kStagger = 0.9;
constexpr double kSwing = 8;
constexpr double kLowest = 4;
} // namespace

// The absolute value keeps heights between 4 and 12. At 0 seconds bar 0 is 4 tall and bar 1 about
// 10.3.
double ListeningBars::barHeight(int i, double seconds)
{
    return std::abs(std::sin(kRate * seconds + kStagger * i)) * kSwing + kLowest;
}

ListeningBars::ListeningBars(QWidget* parent)
    : LivePicture(parent)
{
    setFixedSize(sizeHint());
}

QSize ListeningBars::sizeHint() const
{
    // One gap fewer than bars.
    return {int(std::ceil(kBars * kBarWidth + (kBars - 1) * kSpacing)), kHeight};
}

void ListeningBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kAccent.in(*this));
    const double now = frameSeconds();
    for (int i = 0; i < kBars; ++i) {
        const double tall = barHeight(i, now);
        const QRectF bar(i * (kBarWidth + kSpacing), (height() - tall) / 2, kBarWidth, tall);
        painter.drawRoundedRect(bar, kBarWidth / 2, kBarWidth / 2);
    }
}

} // namespace quillon::onboarding
