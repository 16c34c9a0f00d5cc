/*
 * Pins the geometry and timing of the pill's marks and of the snap overlay as plain numbers.
 * Levels, elapsed seconds and screen sizes are passed in directly, so no test here waits or opens
 * a window. The overlay tests compare whole layouts, to show that a new highlight moves the label
 * and leaves the targets alone.
 */
#include "pill/PillMarks.h"
#include "pill/SnapOverlay.h"

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

TEST(PillMarks, BarLengthsFollowTheEnvelope)
{
    const std::vector<double> half(15, 0.5);
    // A length is 3 plus level times gain times envelope. The envelope is 0.6378 at both ends and
    // 1 in the middle, so level 0.5 with gain 17 gives about 8.42 and 11.5.
    EXPECT_NEAR(barLength(half, 0, kWaveformGain), 3 + 0.5 * 17 * 0.6378, 0.005);
    EXPECT_NEAR(barLength(half, 14, kWaveformGain), 3 + 0.5 * 17 * 0.6378, 0.005);
    EXPECT_NEAR(barLength(half, 7, kWaveformGain), 11.5, 1e-9);
    const std::vector<double> full(15, 1.0);
    EXPECT_NEAR(barLength(full, 7, kWaveformGain), 20, 1e-9);
    EXPECT_NEAR(barLength(full, 7, kVerticalWaveformGain), 18, 1e-9);
    EXPECT_EQ(barLength(std::vector<double>(15, 0.0), 3, kWaveformGain), 3);
    EXPECT_NEAR(barLength({1.0}, 0, kWaveformGain), 20, 1e-9) << "one bar has the full envelope";
}

TEST(PillMarks, TheWaveformKeepsItsDepthWithoutBars)
{
    EXPECT_EQ(waveformSize(15, WaveformAxis::horizontal), QSizeF(80, 22));
    EXPECT_EQ(waveformSize(15, WaveformAxis::vertical), QSizeF(22, 80));
    EXPECT_EQ(waveformSize(0, WaveformAxis::horizontal), QSizeF(0, 22));
    EXPECT_EQ(waveformSize(0, WaveformAxis::vertical), QSizeF(22, 0));
}

TEST(PillMarks, TheDotBreathesBetweenFullAndAThirdAndTheSpinnerTurnsEvenly)
{
    EXPECT_DOUBLE_EQ(dotOpacity(0), 1);
    EXPECT_NEAR(dotOpacity(0.9), 0.35, 1e-9);
    EXPECT_NEAR(dotOpacity(1.8), 1, 1e-9);
    // Covers more than two 1.8 s breaths, so a dip below the floor between the sampled points
    // above would show.
    for (double t = 0; t < 4; t += 0.01)
        ASSERT_GE(dotOpacity(t), 0.35 - 1e-9);
    EXPECT_DOUBLE_EQ(spinnerAngle(0.2), 90);
    // A turn takes 0.8 s: 1.0 s is 450 degrees, which wraps to 90.
    EXPECT_NEAR(spinnerAngle(1.0), 90, 1e-9);
}

TEST(SnapOverlay, TargetsStayPutAndTheLabelFollowsTheHighlight)
{
    const QSizeF screen(1440, 875);
    const SnapLayout bottom = layoutSnap(screen, PillDock::bottom);
    EXPECT_EQ(bottom.bottom.center(), QPointF(720, 852));
    EXPECT_EQ(bottom.bottom.size(), QSizeF(120, 34));
    EXPECT_EQ(bottom.left.center(), QPointF(23, 437.5));
    EXPECT_EQ(bottom.right.center(), QPointF(1417, 437.5));
    // The target's top edge is at 875 - 6 - 34 = 835, and the label's centre is 22 above it, at
    // 813.
    EXPECT_EQ(bottom.labelCentre, QPointF(720, 875 - 6 - 34 - 22));
    const SnapLayout left = layoutSnap(screen, PillDock::left);
    EXPECT_EQ(left.labelCentre, QPointF(110, 437.5));
    EXPECT_EQ(left.bottom, bottom.bottom);
    EXPECT_EQ(left.right, bottom.right);
    EXPECT_EQ(layoutSnap(screen, PillDock::right).labelCentre, QPointF(1330, 437.5));
}

// On its way from the bottom to the left the label stands between the two places, by the eased
// share of the way: three quarters of it at half the 0.15 s.
TEST(SnapOverlay, TheLabelSlidesAlongAnEaseOut)
{
    EXPECT_EQ(snapChangeProgress(0), 0);
    EXPECT_DOUBLE_EQ(snapChangeProgress(kSnapHighlightSeconds / 2), 0.75);
    EXPECT_EQ(snapChangeProgress(kSnapHighlightSeconds), 1);
    const QSizeF screen(1440, 875);
    const QPointF from(720, 875 - 6 - 34 - 22);
    const QPointF to(110, 437.5);
    const SnapLayout moving =
        layoutSnap(screen, PillDock::left, SnapChange{PillDock::bottom, 0.75});
    // Three quarters of the way from (720, 813) to (110, 437.5) is (262.5, 531.375).
    EXPECT_EQ(moving.labelCentre, from + (to - from) * 0.75);
    EXPECT_EQ(moving.bottom, layoutSnap(screen, PillDock::left).bottom) << "targets stay put";
}

} // namespace
} // namespace quillon::pill
