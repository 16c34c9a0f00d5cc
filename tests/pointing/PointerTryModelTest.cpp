// The pointing practice area's model: the drag analysis of a press (far, wiggled, jitter), the
// click rule, the trail while pointing, and the badge's text and timing, in virtual time.
#include "pointing/PointerTryModel.h"

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quillon;

namespace {

// Members are built in the order declared and destroyed in reverse, so the virtual clock and the
// in-memory settings are in force for the model's whole life. Keep `model` after them. The
// callbacks only append to the vectors or count, so a test can check both how often and in which
// order something was reported.
class TryModel : public ::testing::Test
{
protected:
    TryModel()
    {
        // The distance argument is dropped. A false entry in `drags` stands for the report of a
        // far drag and a true entry for that of a wiggle.
        model.onPressedDrag = [this](bool wiggled, double) { drags.push_back(wiggled); };
        model.onClick = [this](int count) { clickCounts.push_back(count); };
        model.onPoint = [this] { ++points; };
    }

    // One frame at the virtual clock's time, the pointer at `cursor`.
    void frame(QPointF cursor, bool leftDown = false, QPointF screen = {})
    {
        // The cursor has to be set before advance, or the frame would be judged with the position
        // of the frame before.
        model.hover(cursor);
        const double now = time.now();
        model.advance({.now = now,
                       .media = now,
                       .leftDown = leftDown,
                       .anyDown = leftDown,
                       .screen = screen});
    }

    // Circles the pointer over the area at 60 frames a second.
    void circle(double seconds)
    {
        // The cast truncates; 1.5 seconds give 90 frames.
        const int frames = int(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            // One turn takes 20 frames, so the pointer makes three turns a second, and 90 frames
            // make four and a half turns.
            const double angle = i * 2 * std::numbers::pi / 20;
            frame({175 + 30 * std::cos(angle), 86 + 30 * std::sin(angle)});
            // The clock moves after the frame, so on return it stands one frame past the last
            // sample and the caller's next frame gets a new time.
            time.advance(1.0 / 60);
        }
    }

    VirtualTime time;
    std::shared_ptr<platform::MemoryDefaults> settings =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scoped{settings};
    PointerTryModel model;
    std::vector<bool> drags;
    std::vector<int> clickCounts;
    int points = 0;
};

// The rows run on one model and build on each other. `drags` is not cleared between them, so
// `reports` lists everything reported since the first row, and a row without a new press carries
// on the drag of the row before.
TEST_F(TryModel, APressReportsAFarDragOnceAndAWiggleOnceAndJitterIsNoReversal)
{
    struct Move
    {
        double dx;
        double dy;
    };
    struct Step
    {
        const char* name;
        std::optional<PointerTryModel::Inside> newPress;
        std::vector<Move> moves;
        std::vector<bool> reports;
        // Without a value the count is not checked for this row.
        std::optional<int> reversals;
    };
    // Twelve pairs of tiny moves cancel out, then one move of 130 points goes a single way. That
    // is enough for a far report, while the 23 changes of direction before it must not count as
    // reversals.
    std::vector<Move> jitter;
    for (int i = 0; i < 12; ++i)
        jitter.insert(jitter.end(), {{2, 1}, {-2, -1}});
    jitter.push_back({130, 0});
    // The distance adds up over the moves of a press: 60 + 50 = 110 reports nothing, and another
    // 40 makes 150 and reports false. Four changes of direction then add true. The later move of
    // 200 points adds nothing, since this press has already given both reports.
    const std::vector<Step> steps = {
        {"a press begun outside", PointerTryModel::Inside::no, {{300, 0}}, {}, std::nullopt},
        {"110 points inside", PointerTryModel::Inside::yes, {{60, 0}, {50, 0}}, {}, 0},
        {"150 points one way", std::nullopt, {{40, 0}}, {false}, 0},
        {"back and forth", std::nullopt, {{-40, 1}, {40, 1}, {-40, 1}, {40, 1}}, {false, true}, 4},
        {"the same press again", std::nullopt, {{-200, 0}}, {false, true}, std::nullopt},
        {"a new press with jitter", PointerTryModel::Inside::yes, jitter, {false, true, false}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.newPress)
            model.beginDrag(*step.newPress, time.now());
        for (const Move& move : step.moves)
            model.noteMove(move.dx, move.dy);
        // Reports run after the call that caused them, so the clock must move before `drags` is
        // compared.
        time.advance(0.1);
        EXPECT_EQ(drags, step.reports);
        if (step.reversals) {
            EXPECT_EQ(model.reversals(), *step.reversals);
        }
    }
}

TEST_F(TryModel, AReleaseNearThePressAndSoonAfterItIsAClickWithThePressesCount)
{
    struct Case
    {
        const char* name;
        QPointF releaseAt;
        double heldSeconds;
        int clickCount;
        std::vector<int> reported;
    };
    // The limits are tested from both sides: releases 3 and 4.9 points from the press are clicks,
    // while one at exactly 5 points is not, nor is one held for 0.81 s.
    const std::vector<Case> cases = {
        {"a click", {503, 500}, 0.2, 1, {1}},
        {"a double click", {500, 504.9}, 0.1, 2, {2}},
        {"five points away", {505, 500}, 0.2, 1, {}},
        {"held over 0.8 s", {500, 500}, 0.81, 1, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case gets its own model, so no ring or press is left over from the case before.
        PointerTryModel fresh;
        std::vector<int> counts;
        fresh.onClick = [&counts](int count) { counts.push_back(count); };
        fresh.hover({40, 40});
        fresh.mousePressed({500, 500}, each.clickCount, time.now());
        // This frame shows the button down. The next one leaves leftDown out, and the change
        // between the two is what makes the release.
        fresh.advance({.now = time.now(),
                       .media = time.now(),
                       .leftDown = true,
                       .anyDown = true,
                       .screen = {500, 500}});
        time.advance(each.heldSeconds);
        fresh.advance({.now = time.now(), .media = time.now(), .screen = each.releaseAt});
        // The click is reported after the frame, so a moment has to pass before the counts are
        // compared.
        time.advance(0.01);
        EXPECT_EQ(counts, each.reported);
        EXPECT_EQ(fresh.clicks().size(), each.reported.size());
        // A click's ring fades in 0.7 s.
        time.advance(PointerTryModel::kRingSeconds + 0.01);
        // A further frame is run after the ring's lifetime, before the list of clicks is expected
        // to be empty.
        fresh.advance({.now = time.now(), .media = time.now(), .screen = each.releaseAt});
        EXPECT_TRUE(fresh.clicks().empty());
    }
}

TEST_F(TryModel, TheInitialStateShowsNoBadgeAndTheNoteWinsATie)
{
    EXPECT_FALSE(model.badge(time.now(), std::nullopt).visible);
    frame({10, 10});
    // The virtual clock has not moved since the frame, so the note and the frame carry the same
    // time.
    const PointerTryModel::Note note{QStringLiteral("from the host"), time.now()};
    const PointerTryModel::Badge badge = model.badge(time.now(), note);
    EXPECT_TRUE(badge.visible);
    EXPECT_EQ(badge.text, note.text);
    EXPECT_TRUE(model.badge(time.now() + 1.5, note).visible);
    // The limit is exclusive: at exactly kBadgeAfterEvent the badge is already gone.
    EXPECT_FALSE(model.badge(time.now() + PointerTryModel::kBadgeAfterEvent, note).visible);
}

TEST_F(TryModel, PointingLightsTheTrailReportsOnceAndAClickEndsItAndShowsTheClickFor16Seconds)
{
    circle(1.5);
    ASSERT_EQ(points, 1) << "one rising edge of pointing";
    EXPECT_GT(model.presence(), 0.5);
    EXPECT_FALSE(model.trailPoints(time.now()).empty());
    EXPECT_EQ(model.badge(time.now(), std::nullopt).text, L("main.ptr.tryRecognized"));

    // A press ends the pointing, so the click's text shows for the longer time.
    const QPointF at = *model.cursor();
    // The press count comes from mousePressed and the button state from the frames. Both use the
    // same screen point, so the distance between press and release is zero, and the cursor stays
    // where the circling left it.
    model.mousePressed({300, 300}, 1, time.now());
    frame(at, true, {300, 300});
    time.advance(1.0 / 60);
    frame(at, false, {300, 300});
    const double clickedAt = time.now();
    const PointerTryModel::Badge badge = model.badge(clickedAt, std::nullopt);
    EXPECT_EQ(badge.text, L("main.ptr.tryClicked"));
    EXPECT_TRUE(badge.visible);
    // The time limit for pointing has been reached here, so a badge that still shows proves that
    // the click's longer limit applies.
    EXPECT_TRUE(
        model.badge(clickedAt + PointerTryModel::kBadgeAfterPointing, std::nullopt).visible);
    EXPECT_FALSE(model.badge(clickedAt + PointerTryModel::kBadgeAfterEvent, std::nullopt).visible);

    // Leaving the area empties the trail at once.
    model.reset();
    // The clock has not moved since the reset, so the trail cannot have emptied by fading.
    EXPECT_TRUE(model.trailPoints(time.now()).empty());
    EXPECT_EQ(model.presence(), 0);
}

TEST_F(TryModel, APressShowsThePressedHintAndHidesTheCounterFor25Seconds)
{
    circle(1.5);
    // Three seconds without a frame separate the press from the pointing before it.
    time.advance(3);
    frame({50, 50});
    EXPECT_FALSE(model.pressedHintShows(time.now()));
    // No mousePressed call is made: the button state in the frame is enough to bring up the hint.
    frame({50, 50}, true, {1, 1});
    EXPECT_TRUE(model.pressedHintShows(time.now()));
    EXPECT_TRUE(model.pressedHintShows(time.now() + 2.4));
    EXPECT_FALSE(model.pressedHintShows(time.now() + PointerTryModel::kPressedHintSeconds));
}

TEST_F(TryModel, AReportRunsAfterTheEventAndNotOnceTheModelIsGone)
{
    // The model is held by pointer so that the test can destroy it while a report is still
    // waiting.
    auto gone = std::make_unique<PointerTryModel>();
    int reports = 0;
    gone->onPressedDrag = [&reports](bool, double) { ++reports; };
    gone->beginDrag(PointerTryModel::Inside::yes, 0);
    // A move of 150 points one way is far enough for a report, as in the table of presses above.
    gone->noteMove(150, 0);
    EXPECT_EQ(reports, 0);
    gone.reset();
    // The waiting report would come due in this time. It must be dropped with the model, or it
    // would run a callback that no longer exists.
    time.advance(0.1);
    EXPECT_EQ(reports, 0);
}

} // namespace
