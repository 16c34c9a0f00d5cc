#pragma once
// The wiggling pointer of the no-hold callout: an arrow that shakes sideways with a smaller
// vertical wobble, swelling and fading over 1.3 s, then resting 0.7 s, with a short laser trail
// in the user's pointer colour.

#include "onboarding/LivePicture.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace quillon::onboarding {

namespace wiggle {

inline constexpr double kCycle = 2;
inline constexpr double kShakeLength = 1.3;
inline constexpr int kTrailSegments = 12;
inline constexpr double kTrailStep = 0.018;

// The arrow's offset from its anchor at a time s into the cycle.
QPointF offset(double s);
// The phase of a time: its remainder in the 2 s cycle.
double phaseAt(double seconds);

struct Segment
{
    QPointF from;
    QPointF to;
    double strength; // 0 to 1: opacity and width grow with it
};
// The trail at a phase, oldest segment first, around the anchor.
std::vector<Segment> trail(double phase, QPointF anchor);

} // namespace wiggle

class WiggleDemo : public LivePicture
{
public:
    static constexpr QSize kSize{56, 40};

    explicit WiggleDemo(QWidget* parent = nullptr);
    QSize sizeHint() const override { return kSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillon::onboarding
