/*
 * Checks the static measures of PointingTracker one at a time, on made-up motion and without a
 * running tracker. The motion is written as a function of time; `sampled` turns it into timed
 * samples, and `pointsOf` drops the times for measures that look at shape alone. Most expectations
 * come in pairs that lie on either side of a rule, such as a shake that scores and a straight move
 * that does not. The tests share no state and can run in any order.
 */
#include "pointing/PointingTracker.h"
#include "pointing/SyntheticMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quillon;
using Sample = PointingTracker::Sample;

namespace {

constexpr double kPi = std::numbers::pi;

// The default step matches a pointer reporting 120 times a second.
std::vector<Sample> sampled(const motion::Path& path, double seconds, double step = 1.0 / 120)
{
    std::vector<Sample> samples;
    motion::forEachStep(seconds, step, [&](double t) { samples.push_back({t, path(t)}); });
    return samples;
}

std::vector<QPointF> pointsOf(const std::vector<Sample>& samples)
{
    std::vector<QPointF> points;
    for (const Sample& s : samples)
        points.push_back(s.p);
    return points;
}

} // namespace

TEST(PointingMeasures, ProfileInterpolatesBetweenRowsAndClamps)
{
    const auto p = PointingTracker::profile(0.75);
    EXPECT_DOUBLE_EQ(p.lengthRange.lower, 25);
    EXPECT_DOUBLE_EQ(p.lengthRange.upper, 185);
    EXPECT_DOUBLE_EQ(p.densityRange.lower, 1.45);
    EXPECT_DOUBLE_EQ(p.densityRange.upper, 2.15);
    EXPECT_DOUBLE_EQ(p.reversalRange.lower, 0.4);
    EXPECT_DOUBLE_EQ(p.reversalRange.upper, 2.15);
    EXPECT_DOUBLE_EQ(p.curlExponent, 1.25);
    // Inputs far outside the table, such as 7 and -1, take the values of an end row instead of
    // being extrapolated.
    EXPECT_DOUBLE_EQ(PointingTracker::profile(7).lengthRange.lower, 12);
    EXPECT_DOUBLE_EQ(PointingTracker::profile(1.5).curlExponent, 0.8);
    EXPECT_DOUBLE_EQ(PointingTracker::profile(-1).lengthRange.upper, 450);
}

TEST(PointingMeasures, ScoreIsZeroForShortOrTinyWindows)
{
    const auto profile = PointingTracker::profile(0.75);
    const auto shake =
        sampled([](double t) { return QPointF(800 + 40 * std::sin(6 * kPi * t), 500); }, 1.0);
    // This is the control: the same profile gives a clear score to a full second of shaking, so
    // the zeros below come from the windows themselves.
    EXPECT_GT(PointingTracker::score(shake, profile, 1), 0.5);
    // Five samples span only four steps, about 0.03 s.
    EXPECT_EQ(PointingTracker::score(std::span(shake).first(5), profile, 1), 0);
    std::vector<Sample> tiny;
    // Here there are twice as many samples, but they hop back and forth by 0.1 point, so the
    // window covers next to no ground.
    for (int i = 0; i < 10; ++i)
        tiny.push_back({i / 120.0, {800 + 0.1 * (i % 2), 500}});
    EXPECT_EQ(PointingTracker::score(tiny, profile, 1), 0);
}

TEST(PointingMeasures, ShakeScoresHighStraightAndDriftingShakeDoNot)
{
    const auto profile = PointingTracker::profile(0.75);
    const auto shake =
        sampled([](double t) { return QPointF(800 + 40 * std::sin(2 * kPi * 2 * t), 500); }, 1.0);
    const auto straight = sampled([](double t) { return QPointF(800 + 1200 * t, 500); }, 1.0);
    // The shake alone moves at up to 40 · 4π, about 503 points a second, so with a drift of 400
    // the pointer still turns back in every cycle. The score must drop below half all the same, so
    // reversals alone do not earn a high one.
    const auto drifting = sampled(
        [](double t) { return QPointF(800 + 40 * std::sin(2 * kPi * 2 * t) + 400 * t, 500); }, 1.0);
    EXPECT_GT(PointingTracker::score(shake, profile, 1), 0.8);
    EXPECT_EQ(PointingTracker::score(straight, profile, 1), 0);
    EXPECT_LT(PointingTracker::score(drifting, profile, 1),
              0.5 * PointingTracker::score(shake, profile, 1));
}

TEST(PointingMeasures, ReversalsAndSwingsWithHysteresis)
{
    // The rise to 11 is a swing, but the way back to 2 is only 9 long, under the threshold of 10,
    // so it does not count as a reversal.
    EXPECT_EQ(PointingTracker::reversals({0, 5, 11, 2, 13}, 10), 0);
    // Four swings of 11 points each have three turns between them.
    EXPECT_EQ(PointingTracker::reversals({0, 11, 0, 11, 0}, 10), 3);
    EXPECT_EQ(PointingTracker::reversals({4}, 10), 0);
    // The last swing counts although nothing turns back after it: 0 to 20, 20 to 0, then 0 to 30.
    EXPECT_EQ(PointingTracker::swings({0, 20, 0, 30}, 10), (std::vector<double>{20, 20, 30}));
    // The whole range is 9, below the threshold, so not even one swing is found.
    EXPECT_TRUE(PointingTracker::swings({0, 5, 9}, 10).empty());
}

TEST(PointingMeasures, BalanceOfSlowMotionIsOne)
{
    const auto slow = sampled([](double t) { return QPointF(800 + 40 * t, 500); }, 1.0);
    // At 40 points a second the motion runs one way and still counts as fully balanced, because it
    // is too slow to be judged. The same direction at 600 points a second gives 0.
    EXPECT_EQ(PointingTracker::balance(slow, PointingTracker::Axis::x), 1);
    const auto oneWay = sampled([](double t) { return QPointF(800 + 600 * t, 500); }, 1.0);
    EXPECT_EQ(PointingTracker::balance(oneWay, PointingTracker::Axis::x), 0);
}

TEST(PointingMeasures, TurningAndWiggle)
{
    EXPECT_EQ(PointingTracker::turning({{0, 0}, {10, 0}}), 0);
    // The zigzag turns 90 degrees one way and then 90 degrees back, which adds up to nothing.
    EXPECT_EQ(PointingTracker::turning({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), 0);
    const auto arc = [](double turns) {
        std::vector<QPointF> points;
        for (int i = 0; i <= 200; ++i) {
            const double phi = 2 * kPi * turns * i / 200;
            points.push_back({800 + 60 * std::cos(phi), 500 + 60 * std::sin(phi)});
        }
        return points;
    };
    // The 200 chords have 199 corners of 2π/200 each, about 6.25 instead of 6.28, which is why a
    // tolerance is needed.
    EXPECT_NEAR(PointingTracker::turning(arc(1)), 2 * kPi, 0.2);
    // Half a turn is not enough for a wiggle, one and a half turns are.
    EXPECT_FALSE(PointingTracker::isWiggle(arc(0.5), {1, 0}));
    EXPECT_TRUE(PointingTracker::isWiggle(arc(1.5), {1, 0}));
    const auto shake = pointsOf(
        sampled([](double t) { return QPointF(800 + 25 * std::sin(5 * kPi * t), 500); }, 1.5));
    // The direction passed here is at right angles to the shake, which makes almost four full
    // swings in 1.5 s.
    EXPECT_TRUE(PointingTracker::isWiggle(shake, {0, 1}));
}

TEST(PointingMeasures, SettleTimeOnlyOnceThePointerRests)
{
    std::vector<PointingTracker::GestureSample> g;
    motion::forEachStep(1.0, 1.0 / 120, [&](double t) {
        g.push_back({t, {800 + 40 * std::sin(6 * kPi * t), 500}, 0.5});
    });
    EXPECT_FALSE(PointingTracker::settleTime(g)) << "still moving at the last sample";
    // The time is saved before the loop below appends to `g`, since back() then refers to a new
    // sample each time.
    const double stop = g.back().t;
    motion::forEachStep(0.4, 1.0 / 120, [&](double t) {
        // The added step keeps the times increasing across the seam. Each sample repeats the
        // position of the one before, so the pointer rests where the shake ended.
        g.push_back({stop + 1.0 / 120 + t, g.back().p, 0.5});
    });
    const auto settle = PointingTracker::settleTime(g);
    ASSERT_TRUE(settle);
    // The result must lie near the moment the motion stopped, not near the end of the 0.4 s of
    // rest.
    EXPECT_NEAR(*settle, stop, 0.12);
}

TEST(PointingMeasures, ApproachCandidateRejectsAReversal)
{
    // A 300-point straight move right after a move the other way within the 0.3 s before it.
    const auto after = [](double back) {
        // The pointer goes left by `back` points in 0.2 s, then right by 300 points in 0.15 s, and
        // rests. Only `back` differs between the two calls: 150 points count as a reversal and 100
        // do not.
        return sampled(
            [back](double t) {
                if (t < 0.2)
                    return QPointF(1000 - back * t / 0.2, 500);
                return QPointF(1000 - back + 300 * std::min((t - 0.2) / 0.15, 1.0), 500);
            },
            0.4);
    };
    EXPECT_FALSE(PointingTracker::approachCandidate(after(150)));
    const auto candidate = PointingTracker::approachCandidate(after(100));
    ASSERT_TRUE(candidate);
    // The length may fall short of the full 300 points, but the direction must be exactly to the
    // right.
    EXPECT_GE(candidate->length, 250);
    EXPECT_NEAR(candidate->dir.x(), 1, 1e-9);
}

TEST(PointingMeasures, ApproachCandidateRejectsAReturn)
{
    // Out 300 points and straight back where the pointer was a moment ago.
    const auto trace = sampled(
        [](double t) {
            if (t < 0.3)
                return QPointF(700 + 300 * std::min(t / 0.15, 1.0), 500);
            // The way back is as long and as fast as the move accepted in the test above. It is
            // rejected because it leads to where the pointer has just been.
            return QPointF(1000 - 300 * std::min((t - 0.3) / 0.15, 1.0), 500);
        },
        0.6);
    EXPECT_FALSE(PointingTracker::approachCandidate(trace));
}
