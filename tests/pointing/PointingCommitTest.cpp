/*
 * Checks what becomes of a recognised pointing once it ends: whether it reaches onPoint or
 * onUnshown, where it starts and ends, and which of its samples count. Recorder feeds a path to a
 * tracker at 120 samples a second and keeps what both callbacks report, along with the time the
 * laser first lit. Its clock runs on from one feed to the next, and a test ends a gesture either
 * by letting the pointer rest or by a flush with Ending::cut. The tests of trimDeparture need no
 * tracker and pass it samples built by hand.
 */
#include "pointing/PointingTracker.h"
#include "pointing/SyntheticMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quillon;
using GestureSample = PointingTracker::GestureSample;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStep = 1.0 / 120;

// The tracker's callbacks hold a pointer to this object, so a Recorder must stay where it was
// built; a copy would still report into the first one.
struct Recorder
{
    PointingTracker tracker;
    std::vector<PointingTracker::Gesture> delivered;
    std::vector<std::pair<double, double>> unshown;
    double t = 0;
    std::optional<double> firstLit;

    Recorder()
    {
        // A new tracker takes its sensitivity from the saved settings, so it is set here to keep
        // the results independent of them.
        tracker.sensitivity = 0.5;
        tracker.onPoint = [this](const PointingTracker::Gesture& g) { delivered.push_back(g); };
        tracker.onUnshown = [this](double s, double e) { unshown.push_back({s, e}); };
    }
    void feed(const motion::Path& path, double until)
    {
        // The path is given the running time, not the time since this call. The loop leaves `t`
        // one step past the last sample, so the next feed neither repeats nor skips one.
        for (; t <= until; t += kStep) {
            tracker.add(path(t), t, true);
            if (!firstLit && tracker.isLit())
                firstLit = t;
        }
    }
    // Feeds until the laser first lights, then `extra` seconds more.
    void feedUntilLit(const motion::Path& path, double extra)
    {
        // The limit of 5 s ends the loop for a path that does not light the laser. Callers must
        // pass one that does, since `firstLit` is read right after.
        for (; !firstLit && t < 5; t += kStep) {
            tracker.add(path(t), t, true);
            if (tracker.isLit())
                firstLit = t;
        }
        feed(path, *firstLit + extra);
    }
};

QPointF shake(double t)
{
    // One swing there and back takes 0.4 s, so the pointer turns round every 0.2 s, 25 points from
    // the middle.
    return {800 + 25 * std::sin(5 * kPi * t), 500};
}

std::vector<GestureSample> samples(const motion::Path& path, double from, double to)
{
    std::vector<GestureSample> g;
    for (double t = from; t <= to; t += kStep)
        g.push_back({t, path(t), 0.5});
    return g;
}

} // namespace

TEST(PointingCommit, ShortLightCutByAPressIsNotDelivered)
{
    Recorder r;
    // The laser has been lit for just under 0.1 s: twelve steps make 0.1 s and one is taken off.
    r.feedUntilLit(shake, 0.1 - kStep);
    ASSERT_TRUE(r.tracker.isPointing());
    r.tracker.flush({.ending = PointingTracker::Ending::cut});
    EXPECT_TRUE(r.delivered.empty());
    ASSERT_EQ(r.unshown.size(), 1u) << "the pointing lasted more than 0.4 s";
}

TEST(PointingCommit, GestureEndedSoonAfterLightingIsHeldBackThenDelivered)
{
    // Shaking stops right after the light: the tracker ends the gesture by itself.
    for (const double stop : {0.41, 0.42}) {
        const motion::Path path = motion::frozenAt(shake, stop);
        Recorder delivered;
        delivered.feed(path, 1.5);
        ASSERT_EQ(delivered.delivered.size(), 1u) << stop;
        // The delivered start is the moment the laser lit, not the moment the shaking began.
        EXPECT_EQ(delivered.delivered.front().start, *delivered.firstLit);

        // The same, stopped one frame after the tracker ended it: dropped to onUnshown.
        Recorder stopped;
        double endedAt = -1;
        // The same path is fed by hand, because feed would run on past the moment of interest. The
        // break leaves the loop on the very sample that ended the gesture.
        for (; stopped.t <= 1.5; stopped.t += kStep) {
            const bool was = stopped.tracker.isPointing();
            stopped.tracker.add(path(stopped.t), stopped.t, true);
            if (was && !stopped.tracker.isPointing()) {
                endedAt = stopped.t;
                break;
            }
        }
        ASSERT_GT(endedAt, 0);
        EXPECT_TRUE(stopped.delivered.empty()) << "held back";
        // No sample comes between the end and this cut, so the gesture is still held back and goes
        // to onUnshown.
        stopped.tracker.flush({.ending = PointingTracker::Ending::cut});
        EXPECT_TRUE(stopped.delivered.empty());
        EXPECT_EQ(stopped.unshown.size(), 1u);
    }
}

TEST(PointingCommit, DeliveredGestureEndsWhileTheLaserIsLit)
{
    Recorder r;
    r.feed(motion::frozenAt(shake, 1.5), 2.5);
    ASSERT_EQ(r.delivered.size(), 1u);
    const auto& g = r.delivered.front();
    EXPECT_EQ(g.start, *r.firstLit);
    EXPECT_GE(g.end, g.start);
    // The end may lie at most 0.15 s after the shaking stops at 1.5 s; the tiny extra term absorbs
    // rounding.
    EXPECT_LE(g.end, 1.5 + 0.15 + 1e-9);
}

TEST(PointingCommit, CircleThenStraightExitIsCutCurvedExitIsNot)
{
    // Two full turns of radius 60 take one second and end at (860, 500), where the exit path takes
    // over with its own time starting at zero.
    const auto circleThen = [](const motion::Path& exit) {
        return [exit](double t) {
            if (t < 1.0)
                return QPointF(800 + 60 * std::cos(4 * kPi * t), 500 + 60 * std::sin(4 * kPi * t));
            return exit(t - 1.0);
        };
    };
    // From (860, 500) straight right to 150 points from the centre.
    const auto straight = samples(
        circleThen([](double u) { return QPointF(860 + 90 * std::min(u / 0.15, 1.0), 500); }), 0,
        1.2);
    // The result is the index of the last sample to keep. An index below the last one means that a
    // departure was cut, and its time shows that nothing of the straight exit is left.
    const int kept = PointingTracker::trimDeparture(straight, 0);
    EXPECT_LT(kept, static_cast<int>(straight.size()) - 1);
    EXPECT_LE(straight[size_t(kept)].t, 1.0 + 1e-9);

    // Leaving along a curve that turns through more than 120 degrees.
    const auto curved =
        samples(circleThen([](double u) {
                    // The exit is a half circle of radius 100, which turns through 180 degrees and
                    // ends at (860, 700).
                    const double phi = kPi * std::min(u / 0.3, 1.0);
                    return QPointF(860 + 100 * std::sin(phi), 500 + 100 * (1 - std::cos(phi)));
                }),
                0, 1.3);
    EXPECT_EQ(PointingTracker::trimDeparture(curved, 0), static_cast<int>(curved.size()) - 1);
}

TEST(PointingCommit, CentreSkipsAStraightLeadInAndStillPointerGivesItsSpot)
{
    // A straight 200-point move into a shake around (1000, 500).
    Recorder r;
    r.feed(
        [](double t) {
            if (t < 0.2)
                return QPointF(800 + 1000 * t, 500);
            return QPointF(1000 + 25 * std::sin(5 * kPi * (t - 0.2)), 500);
        },
        2.0);
    r.tracker.flush({.ending = PointingTracker::Ending::cut});
    ASSERT_FALSE(r.delivered.empty());
    // The lead-in covers x from 800 to 1000, so counting it would pull the centre to the left.
    EXPECT_LT(std::abs(r.delivered.front().center.x() - 1000), 15);

    // Twenty equal samples, even at the same time, contain no departure, so the last index, 19,
    // comes back.
    std::vector<GestureSample> still(20, GestureSample{0, {640, 360}, 0.5});
    EXPECT_EQ(PointingTracker::trimDeparture(still, 0), 19);
}

TEST(PointingCommit, ArrowIsRecordedAtItsTipWithThePathThinned)
{
    // A shaft, then barbs drawn back and forth from the tip, at sensitivity 1.
    auto [stroke, end] = motion::strokePath({{0, 0}, {220, 0}, {190, -30}, {220, 0}, {190, 30}},
                                            {0.35, 0.12, 0.1, 0.12});
    Recorder r;
    r.tracker.sensitivity = 1;
    // The pointer rests at the end of the stroke for 0.8 s, so the tracker sees the drawing finish
    // before the flush.
    r.feed(motion::frozenAt(motion::withTremor(stroke, 1), end), end + 0.8);
    r.tracker.flush({.ending = PointingTracker::Ending::cut});
    // The arrow is searched for by its shape, so the test does not depend on how many gestures
    // were delivered or in which order.
    const auto arrow = std::find_if(r.delivered.begin(), r.delivered.end(),
                                    [](auto& g) { return g.shape == GestureShape::arrow; });
    ASSERT_NE(arrow, r.delivered.end());
    // The tip is (220, 0) in the stroke's own coordinates and is expected near (1020, 500), not at
    // the end of the last barb.
    EXPECT_LT(std::hypot(arrow->at.x() - 1020, arrow->at.y() - 500), 20);
    // The first numbers of neighbouring entries must differ by at least 0.05. The bound leaves out
    // the step to the last entry, and adding to `i` instead of subtracting from the size keeps an
    // empty path from wrapping around.
    for (size_t i = 1; i + 1 < arrow->path.size(); ++i)
        EXPECT_GE(arrow->path[i][0] - arrow->path[i - 1][0], 0.05 - 1e-9);
}
