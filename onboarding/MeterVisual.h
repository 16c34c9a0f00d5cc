#pragma once
// The microphone step's illustration: a microphone badge and 19 bars that rise with the level,
// each wobbling on a clock of its own. Inactive (no microphone access) it is grey and flat.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace quillon::onboarding {

class MeterVisual : public QWidget
{
public:
    static constexpr int kBars = 19;
    static constexpr double kBarWidth = 5;
    static constexpr double kBarSpacing = 4;
    static constexpr double kMeterHeight = 64;
    static constexpr double kBadgeSize = 72;
    static constexpr double kSpacing = 26;
    // A new level is eased into over this long.
    static constexpr std::chrono::milliseconds kLevelEase{100};

    explicit MeterVisual(QWidget* parent = nullptr);
    void setState(double level, bool active);
    double level() const { return m_level; }
    // The level the bars show now, on its way to `level`.
    double shownLevel() const { return m_shownLevel; }
    bool active() const { return m_active; }

    // The height of bar n at the level and the time t in seconds.
    static double barHeight(int n, double level, double t);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void runFrames();

    double m_level = 0;
    double m_shownLevel = 0;
    QVariantAnimation* m_ease;
    bool m_active = false;
    QElapsedTimer m_clock;
    QTimer m_frames;
};

} // namespace quillon::onboarding
