// The pieces that come and go on the pill, stopped at named moments of the animation clock: the
// caption and hint bubbles sliding and fading, the capture badge growing from 0.4, the count's
// digits rolling, each under its own animation and with reduced motion.

#include "pill/PillTransitions.h"

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

TEST(PillAnimation, EachCurveStartsAtZeroAndSettlesAtOneAtItsSettleTime)
{
    struct Case
    {
        const char* name;
        Animation animation;
        double settlesWithin; // seconds
    };
    const std::vector<Case> cases = {
        {"phase", phaseAnimation(), 0.5},
        {"hover", hoverAnimation(), 0.4},
        {"captures", capturesAnimation(false), 0.5},
        {"captures, reduced motion", capturesAnimation(true), 0.15},
        {"caption", captionAnimation(), 0.2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const Animation& a = each.animation;
        EXPECT_EQ(a.progress(0), 0);
        EXPECT_GE(a.settleTime(), a.duration);
        EXPECT_LE(a.settleTime(), each.settlesWithin + 1e-9);
        EXPECT_EQ(a.progress(a.settleTime()), 1);
        EXPECT_EQ(a.progress(a.settleTime() + 5), 1);
        for (double age = 0.01; age < a.settleTime(); age += 0.01) {
            ASSERT_GT(a.progress(age), 0) << age;
            ASSERT_LT(a.progress(age), 1.05) << "a well-damped spring barely overshoots";
        }
        EXPECT_GT(a.progress(a.duration), 0.9) << "most of the way by its response or length";
    }
    EXPECT_DOUBLE_EQ(captionAnimation().progress(0.1), 0.5);
    EXPECT_DOUBLE_EQ(capturesAnimation(true).progress(0.075), 0.5);
    EXPECT_EQ(Animation().progress(0), 1) << "no animation: the change shows at once";
}

PillModel recording(PillDock dock = PillDock::bottom)
{
    PillModel model;
    model.phase = PillPhase::recording();
    model.dock = dock;
    return model;
}

// The caption comes in 0.2 s, easing in and out, from 4 points below its place and leaves the
// same way; under reduced motion, and beside a side pill, it only fades.
TEST(PillTransitions, TheCaptionSlidesAndFadesInAndOut)
{
    struct Case
    {
        const char* name;
        PillDock dock;
        bool reduceMotion;
        double slide;
    };
    const std::vector<Case> cases = {
        {"bottom", PillDock::bottom, false, 4},
        {"bottom, reduced motion", PillDock::bottom, true, 0},
        {"side", PillDock::left, false, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        PillModel model = recording(each.dock);
        PillTransitions pieces;
        pieces.follow(model, false, 0, each.reduceMotion);
        model.captureCaption = QStringLiteral("Click “Send”");
        pieces.follow(model, true, 0, each.reduceMotion);
        const double done = captionAnimation().settleTime();
        EXPECT_EQ(pieces.frame(0).bubble.opacity, 0);
        EXPECT_EQ(pieces.frame(0).bubble.drop, each.slide);
        EXPECT_NEAR(pieces.frame(0.1).bubble.opacity, 0.5, 1e-9);
        EXPECT_NEAR(pieces.frame(0.1).bubble.drop, each.slide / 2, 1e-9);
        EXPECT_TRUE(pieces.moving(done - 0.01));
        EXPECT_EQ(pieces.frame(done).bubble.opacity, 1);
        EXPECT_EQ(pieces.frame(done).bubble.drop, 0);
        EXPECT_FALSE(pieces.moving(done));
        EXPECT_EQ(pieces.frame(done).leavingBubble, nullptr);

        model.captureCaption.reset();
        pieces.follow(model, false, 2, each.reduceMotion);
        const PiecesFrame leaving = pieces.frame(2.1);
        ASSERT_NE(leaving.leavingBubble, nullptr);
        EXPECT_EQ(leaving.leavingBubble->captureCaption, QStringLiteral("Click “Send”"))
            << "the leaving bubble keeps its text";
        EXPECT_NEAR(leaving.leavingLook.opacity, 0.5, 1e-9);
        EXPECT_NEAR(leaving.leavingLook.drop, each.slide / 2, 1e-9) << "towards below its place";
        EXPECT_EQ(pieces.frame(2 + done).leavingBubble, nullptr);
    }
}

TEST(PillTransitions, ACaptionTurningBackLeavesFromWhereItStood)
{
    PillModel model = recording();
    PillTransitions pieces;
    pieces.follow(model, false, 0, false);
    model.captureCaption = QStringLiteral("Click");
    pieces.follow(model, true, 0, false);
    model.captureCaption = QStringLiteral("Click “Send”");
    pieces.follow(model, true, 0.1, false);
    EXPECT_DOUBLE_EQ(pieces.frame(0.1).bubble.opacity, 0.5) << "a new text is no new entrance";
    model.captureCaption.reset();
    pieces.follow(model, false, 0.1, false);
    EXPECT_DOUBLE_EQ(pieces.frame(0.1).leavingLook.opacity, 0.5);
    EXPECT_LT(pieces.frame(0.15).leavingLook.opacity, 0.5);
}

// The hint comes with the hovering's spring and slides whatever the motion setting says.
TEST(PillTransitions, TheHintSlidesInWithTheHoverEvenUnderReducedMotion)
{
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        PillModel model;
        model.hint = QStringLiteral("Hold fn to talk");
        PillTransitions pieces;
        pieces.follow(model, false, 0, reduceMotion);
        model.hovering = true;
        pieces.follow(model, true, 0, reduceMotion);
        EXPECT_DOUBLE_EQ(pieces.frame(0).bubble.drop, kBubbleSlide);
        const PieceLook halfway = pieces.frame(0.06).bubble;
        EXPECT_GT(halfway.opacity, 0.2);
        EXPECT_LT(halfway.opacity, 1);
        EXPECT_NEAR(halfway.drop, kBubbleSlide * (1 - halfway.opacity), 1e-9);
        const double settled = hoverAnimation().settleTime();
        EXPECT_TRUE(pieces.moving(settled - 0.01));
        EXPECT_DOUBLE_EQ(pieces.frame(settled).bubble.opacity, 1);
        EXPECT_DOUBLE_EQ(pieces.frame(settled).bubble.drop, 0);
    }
}

// The first capture brings the badge: fading while growing from 0.4 with the captures' spring,
// or only fading over 0.15 s under reduced motion.
TEST(PillTransitions, TheBadgeGrowsFromFourTenthsOrOnlyFades)
{
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        PillModel model = recording();
        PillTransitions pieces;
        pieces.follow(model, false, 0, reduceMotion);
        model.captures = 1;
        pieces.follow(model, false, 0, reduceMotion);
        EXPECT_DOUBLE_EQ(pieces.frame(0).badge.opacity, 0);
        EXPECT_DOUBLE_EQ(pieces.frame(0).badge.scale, reduceMotion ? 1 : kBadgeEntranceScale);
        const PieceLook early = pieces.frame(0.03).badge;
        EXPECT_GT(early.opacity, 0);
        EXPECT_LT(early.opacity, 1);
        if (reduceMotion) {
            EXPECT_EQ(early.scale, 1);
            EXPECT_DOUBLE_EQ(pieces.frame(0.075).badge.opacity, 0.5);
        } else {
            EXPECT_GT(early.scale, kBadgeEntranceScale);
            EXPECT_LT(early.scale, 1);
        }
        const double settled = capturesAnimation(reduceMotion).settleTime();
        EXPECT_DOUBLE_EQ(pieces.frame(settled).badge.opacity, 1);
        EXPECT_DOUBLE_EQ(pieces.frame(settled).badge.scale, 1);
        EXPECT_FALSE(pieces.frame(0).countRoll) << "a badge coming in does not roll";
    }
}

// A later capture rolls the count upward from the old number to the new one, unless motion is
// reduced.
TEST(PillTransitions, TheCountRollsUpwardToTheNewNumber)
{
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        PillModel model = recording();
        model.captures = 9;
        PillTransitions pieces;
        pieces.follow(model, false, 0, reduceMotion);
        model.captures = 10;
        pieces.follow(model, false, 1, reduceMotion);
        const std::optional<DigitRoll> roll = pieces.frame(1).countRoll;
        if (reduceMotion) {
            EXPECT_FALSE(roll);
            continue;
        }
        ASSERT_TRUE(roll);
        EXPECT_EQ(roll->from, "9");
        EXPECT_EQ(roll->to, "10");
        EXPECT_EQ(roll->progress, 0);
        EXPECT_GT(pieces.frame(1.1).countRoll->progress, 0.5);
        EXPECT_DOUBLE_EQ(pieces.frame(1.1).badge.opacity, 1) << "the badge itself stays";
        EXPECT_FALSE(pieces.frame(1 + capturesAnimation(false).settleTime() + 1e-6).countRoll);
    }
}

// Each new level list eases the bars to it over 0.1 s; a newer one while they move takes them on
// from where they stand.
TEST(PillTransitions, TheBarsEaseOutToEachNewLevel)
{
    PillModel model = recording();
    PillTransitions pieces;
    pieces.follow(model, false, 0, false);
    EXPECT_EQ(pieces.frame(0).levels, model.levels);
    model.levels = std::vector<double>(kLevelCount, 1.0);
    pieces.follow(model, false, 0, false);
    EXPECT_EQ(pieces.frame(0).levels, std::vector<double>(kLevelCount, 0.0));
    EXPECT_NEAR(pieces.frame(0.05).levels[7], 0.75, 1e-9) << "three quarters at half the time";
    EXPECT_EQ(pieces.frame(0.1).levels, model.levels);
    EXPECT_FALSE(pieces.moving(0.1));

    model.levels = std::vector<double>(kLevelCount, 0.0);
    pieces.follow(model, false, 1, false);
    model.levels[7] = 0.5;
    pieces.follow(model, false, 1.05, false);
    EXPECT_NEAR(pieces.frame(1.05).levels[7], 0.25, 1e-9) << "from where the bar stood";
    EXPECT_NEAR(pieces.frame(1.05).levels[0], 0.25, 1e-9);
    EXPECT_EQ(pieces.frame(1.15).levels, model.levels);
}

// The pill of the phase before leaves as another case comes in; a new text of the same case is
// no new pill.
TEST(PillTransitions, ThePhaseBeforeLeavesWhenTheCaseChangesNotWhenItsTextDoes)
{
    PillModel model;
    model.phase = PillPhase::processing("Saving…");
    PillTransitions pieces;
    pieces.follow(model, false, 0, false);
    model.phase = PillPhase::processing("Polishing…");
    pieces.follow(model, false, 1, false);
    EXPECT_EQ(pieces.frame(1).leavingPill, nullptr);
    model.phase = PillPhase::done("Copied");
    pieces.follow(model, false, 2, false);
    const PiecesFrame leaving = pieces.frame(2.1);
    ASSERT_NE(leaving.leavingPill, nullptr);
    EXPECT_EQ(leaving.leavingPill->phase, PillPhase::processing("Polishing…"));
    EXPECT_NEAR(leaving.leavingPillAge, 0.1, 1e-9);
    EXPECT_TRUE(pieces.moving(2.1));
    EXPECT_EQ(pieces.frame(2 + phaseEntranceSettle() + 1e-6).leavingPill, nullptr);
}

// The hovering moves under its spring (response 0.26 s, damping 0.9) whatever reduced motion
// says, and a turn back half way goes on from where it stands.
TEST(PillTransitions, TheHoveringMovesUnderItsSpring)
{
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        PillModel model;
        PillTransitions pieces;
        pieces.follow(model, false, 0, reduceMotion);
        EXPECT_EQ(pieces.frame(0).hover, 0.0);
        model.hovering = true;
        pieces.follow(model, false, 1, reduceMotion);
        EXPECT_EQ(pieces.frame(1).hover, 0.0);
        // Worked out by hand from the spring's response and damping.
        EXPECT_NEAR(*pieces.frame(1.05).hover, 0.359, 0.005);
        EXPECT_NEAR(*pieces.frame(1.1).hover, 0.740, 0.005);
        EXPECT_TRUE(pieces.moving(1.3));
        EXPECT_EQ(pieces.frame(1 + hoverAnimation().settleTime()).hover, 1.0);
        model.hovering = false;
        pieces.follow(model, false, 3, reduceMotion);
        pieces.follow(model, false, 3.05, reduceMotion);
        model.hovering = true;
        pieces.follow(model, false, 3.05, reduceMotion);
        EXPECT_NEAR(*pieces.frame(3.05).hover, 1 - 0.359, 0.005) << "from where it stood";
    }
}

} // namespace
} // namespace quillon::pill
