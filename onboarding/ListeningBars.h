#pragma once
// The four accent bars that bounce in the practice chat's field while a practice recording runs.

#include "onboarding/LivePicture.h"

namespace quillon::onboarding {

class ListeningBars : public LivePicture
{
public:
    static constexpr int kBars = 4;
    static constexpr double kBarWidth = 2.5;
    static constexpr double kSpacing = 2;
    static constexpr int kHeight = 13;

    // The height of bar i at a time: 4 to 12 points.
    static double barHeight(int i, double seconds);

    explicit ListeningBars(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillon::onboarding
