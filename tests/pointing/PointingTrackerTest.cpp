/*
 * Runs whole trackers on made-up pointer motion and checks when a gesture starts, when the laser
 * lights, and what a flush, a jump or leaving the display does to both. Feeder sends the samples
 * and keeps the reports; its clock runs on between calls, so a test can let a motion continue,
 * change it halfway or add a single sample by hand. Several tests end with a flush, because a
 * gesture still under way has not been reported yet. The test of the saved sensitivity feeds no
 * motion and swaps the settings store instead.
 */
#include "pointing/PointingTracker.h"
#include "platform/MemoryDefaults.h"
#include "pointing/SyntheticMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quillon;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStep = 1.0 / 120;

// A tracker fed at 120 Hz that keeps what its callbacks report.
struct Feeder
{
    PointingTracker tracker;
    std::vector<PointingTracker::Gesture> gestures;
    std::vector<std::pair<double, double>> unshown;
    double t = 0;
    bool everLit = false;
    // The value stays at -1 until the laser lights; check `everLit` before using it.
    double firstLit = -1;

    explicit Feeder(double sensitivity = 0.5)
    {
        tracker.sensitivity = sensitivity;
        // Both callbacks hold a pointer to this object, so a Feeder must not be copied or moved
        // once built.
        tracker.onPoint = [this](const PointingTracker::Gesture& g) { gestures.push_back(g); };
        tracker.onUnshown = [this](double s, double e) { unshown.push_back({s, e}); };
    }

    // Feeds path(t) while t ≤ until.
    void feed(const motion::Path& path, double until, bool onDisplay = true)
    {
        // After the loop `t` is the time of the first sample not yet sent. A test that adds a
        // sample by hand at `t` has to advance it itself before feeding on.
        for (; t <= until; t += kStep) {
            tracker.add(path(t), t, onDisplay);
            // Only the first lighting is recorded; later ones leave `firstLit` alone.
            if (tracker.isLit() && !everLit) {
                everLit = true;
                firstLit = t;
            }
        }
    }
};

QPointF shake(double t)
{
    // Three swings a second between x = 760 and x = 840.
    return {800 + 40 * std::sin(6 * kPi * t), 500};
}

} // namespace

TEST(PointingTracker, StraightMovesNeverStartAGesture)
{
    for (const double speed : {100.0, 600.0, 2000.0, 6000.0}) {
        for (const double sensitivity : {0.0, 0.5, 1.0}) {
            Feeder run(sensitivity);
            // Each run lasts until x has moved by 1500 points, which takes 15 s at the lowest
            // speed and 0.25 s at the highest. At 6000 points a second the pointer moves about 50
            // points from one sample to the next.
            run.feed([speed](double t) { return QPointF(100 + speed * t, 300 + 0.2 * speed * t); },
                     1500 / speed);
            run.tracker.flush({.ending = PointingTracker::Ending::cut});
            EXPECT_FALSE(run.everLit) << speed << " " << sensitivity;
            EXPECT_TRUE(run.gestures.empty());
        }
    }
}

TEST(PointingTracker, CirclingLightsTheLaserAndRecordsAtItsCentre)
{
    Feeder run;
    run.feed(motion::circle({800, 500}, 40, 1.5), 1.5);
    EXPECT_TRUE(run.tracker.isPointing());
    EXPECT_TRUE(run.everLit);
    // The pointer comes to rest 40 points from the centre. A recorded centre within 20 points
    // therefore comes from the circling and not from the resting place.
    run.feed([](double) { return QPointF(840, 500); }, 2.2);
    ASSERT_EQ(run.gestures.size(), 1u);
    const auto& g = run.gestures.front();
    EXPECT_DOUBLE_EQ(g.start, run.firstLit);
    EXPECT_LT(std::hypot(g.center.x() - 800, g.center.y() - 500), 20);
    // No shape was recognised, so the gesture's position is simply its centre.
    EXPECT_FALSE(g.shape);
    EXPECT_EQ(g.at, g.center);
}

TEST(PointingTracker, AJumpCommitsResetsAndGatesTheCorrections)
{
    Feeder run;
    run.feed(shake, 1.2);
    ASSERT_TRUE(run.tracker.isPointing());
    // 400 points in one frame: 48000 points per second.
    run.tracker.add({1200, 500}, run.t, true);
    EXPECT_FALSE(run.tracker.isPointing());
    EXPECT_EQ(run.tracker.level(), 0);
    // The jump itself delivered the gesture; no flush was needed.
    EXPECT_EQ(run.gestures.size(), 1u);
    // One correcting swing after the jump is no pointing.
    run.t += kStep;
    const double jumped = run.t;
    run.feed(
        [jumped](double t) {
            const double u = t - jumped;
            // One full swing of 30 points to each side in 0.4 s, then rest at x = 1200.
            return QPointF(u < 0.4 ? 1200 + 30 * std::sin(5 * kPi * u) : 1200, 500);
        },
        jumped + 1.5);
    run.tracker.flush({.ending = PointingTracker::Ending::cut});
    EXPECT_EQ(run.gestures.size(), 1u);
}

TEST(PointingTracker, OffDisplaySampleCommitsAndEmptiesTheWindow)
{
    Feeder run;
    run.feed(shake, 1.2);
    ASSERT_TRUE(run.tracker.isPointing());
    // The last argument marks the sample as off the display; the tracker must end the gesture on
    // that sample.
    run.tracker.add({-300, 500}, run.t, false);
    EXPECT_FALSE(run.tracker.isPointing());
    run.t += kStep;
    run.tracker.add({800, 500}, run.t, true); // back: handled like a jump
    EXPECT_EQ(run.tracker.level(), 0);
}

TEST(PointingTracker, OnsetAfterThePointerStoppedIsReportedUnshown)
{
    // A shake that stops just as the level reaches the threshold lights nothing.
    Feeder run;
    run.feed(
        [](double t) { return QPointF(800 + 25 * std::sin(5 * kPi * std::min(t, 0.40)), 500); },
        1.9);
    run.tracker.flush({.ending = PointingTracker::Ending::cut});
    EXPECT_FALSE(run.everLit);
    EXPECT_TRUE(run.gestures.empty());
    ASSERT_FALSE(run.unshown.empty());
}

TEST(PointingTracker, AfterAFlushOnlyALowLevelOrADistantSpotRearms)
{
    Feeder near;
    near.feed(shake, 1.2);
    // This flush keeps the default ending, unlike the cuts elsewhere, and the pointer goes on
    // moving after it.
    near.tracker.flush({});
    ASSERT_EQ(near.gestures.size(), 1u);
    near.feed(shake, 3.0);
    EXPECT_FALSE(near.tracker.isPointing()) << "the level stays above 0.3 at the same spot";
    EXPECT_EQ(near.gestures.size(), 1u);

    // Shaking on 200 points away: the tracker is armed again and a new gesture starts.
    Feeder far;
    far.feed(shake, 1.2);
    far.tracker.flush({});
    // The shift starts at zero when the feed resumes and grows to 200 points in half a second, so
    // the move does not look like a jump, which would reset the tracker by itself.
    far.feed([](double t) { return shake(t) + QPointF(200 * std::min((t - 1.2) / 0.5, 1.0), 0); },
             2.6);
    EXPECT_TRUE(far.tracker.isPointing());
}

TEST(PointingTracker, LaserHoldsFourTenthsUnlessAFinalFlushClearsIt)
{
    Feeder run;
    run.feed(shake, 0.6);
    ASSERT_TRUE(run.everLit);
    const double lit = run.firstLit;
    // The hold is counted from the moment the laser lit, not from the last sample.
    EXPECT_NEAR(run.tracker.holdUntil(), lit + 0.4, 1e-9);
    run.tracker.flush({.ending = PointingTracker::Ending::cut});
    EXPECT_FALSE(run.tracker.isLit());
    // Minus infinity lies before any time, so no later sample can still fall within the hold.
    EXPECT_EQ(run.tracker.holdUntil(), -std::numeric_limits<double>::infinity());
}

TEST(PointingTracker, SavedSensitivityTable)
{
    struct Case
    {
        // The newer key wins if it holds a number, which is clamped to 0 to 1, with NaN giving 0.
        // A string there is ignored and the older key is read. An older number is clamped as well
        // and divided by 1.5, so 0.9 becomes 0.6 and 2.0 becomes 1 / 1.5. Known words have fixed
        // values, and an unknown one such as "max" gives the default, 0.5.
        std::vector<std::pair<QString, QVariant>> stored;
        double expected;
    } cases[] = {
        {{}, 0.5},
        {{{"pointerSensitivity2", 1.7}}, 1},
        {{{"pointerSensitivity2", -0.2}}, 0},
        {{{"pointerSensitivity2", std::nan("")}}, 0},
        {{{"pointerSensitivity2", 0.25}, {"pointerSensitivity", 0.9}}, 0.25},
        {{{"pointerSensitivity2", "0.9"}, {"pointerSensitivity", 0.9}}, 0.6},
        {{{"pointerSensitivity", 0.9}}, 0.6},
        {{{"pointerSensitivity", 2.0}}, 1 / 1.5},
        {{{"pointerSensitivity", -1.0}}, 0},
        {{{"pointerSensitivity", "medium"}}, 1.0 / 3},
        {{{"pointerSensitivity", "high"}}, 2.0 / 3},
        {{{"pointerSensitivity", "low"}}, 0},
        {{{"pointerSensitivity", "max"}}, 0.5},
    };
    for (const Case& c : cases) {
        // A new store for each row keeps the keys of one row from reaching the next.
        auto store = std::make_shared<platform::MemoryDefaults>();
        for (const auto& [key, value] : c.stored)
            store->setObject(key, value);
        const platform::ScopedSettings scoped(store);
        EXPECT_DOUBLE_EQ(PointingTracker::savedSensitivity(), c.expected);
        // A new tracker must start with the saved value without being told to read it.
        EXPECT_DOUBLE_EQ(PointingTracker().sensitivity, c.expected);
    }
}

TEST(PointingTracker, SeededTremorNeverPoints)
{
    // The fixed seed makes each run draw the same noise. The generator is shared by both
    // amplitudes, so the second run continues the sequence of the first.
    motion::Jitter jitter(0x5deece66d);
    for (const double amplitude : {1.0, 3.0}) {
        Feeder run(1.0);
        run.feed(
            [&](double t) {
                // Each call draws a new random point, so this path may be evaluated just once per
                // sample, as Feeder does.
                return QPointF(800, 500) + amplitude * motion::tremor(t) +
                       0.5 * amplitude * jitter.nextPoint();
            },
            6.6);
        run.tracker.flush({.ending = PointingTracker::Ending::cut});
        EXPECT_TRUE(run.gestures.empty()) << amplitude;
        EXPECT_FALSE(run.everLit) << amplitude;
    }
}
