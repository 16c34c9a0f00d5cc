#include "pill/PillDocking.h"

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

const QRectF kScreen(0, 25, 1512, 957); // a visible frame below a 25-point bar

TEST(PillDocking, DockFrames)
{
    EXPECT_EQ(dockFrame(PillDock::bottom, kScreen), QRectF(456, 882, 600, 100));
    EXPECT_EQ(dockFrame(PillDock::left, kScreen), QRectF(0, 344, 380, 320));
    EXPECT_EQ(dockFrame(PillDock::right, kScreen), QRectF(1132, 344, 380, 320));
    // Halves round away from zero.
    EXPECT_EQ(dockFrame(PillDock::bottom, QRectF(0, 0, 1001, 800)).x(), 201);
}

TEST(PillDocking, NearestDockWithTiesToTheEarlier)
{
    const QRectF screen(0, 0, 1000, 1000);
    const auto anchors = dockAnchors(screen); // (500, 977), (25, 500), (975, 500)
    EXPECT_EQ(nearestDock(screen, {500, 900}), PillDock::bottom);
    EXPECT_EQ(nearestDock(screen, {60, 480}), PillDock::left);
    EXPECT_EQ(nearestDock(screen, {990, 10}), PillDock::right);
    // As far from the bottom anchor as from the left one: the bottom wins.
    const QPointF bottomLeftTie = (anchors[0] + anchors[1]) / 2;
    ASSERT_DOUBLE_EQ(
        std::hypot(bottomLeftTie.x() - anchors[0].x(), bottomLeftTie.y() - anchors[0].y()),
        std::hypot(bottomLeftTie.x() - anchors[1].x(), bottomLeftTie.y() - anchors[1].y()));
    EXPECT_EQ(nearestDock(screen, bottomLeftTie), PillDock::bottom);
    // As far from the left as from the right: the left wins.
    EXPECT_EQ(nearestDock(screen, {500, 100}), PillDock::left);
}

TEST(PillDocking, HitRectsPerPhaseAndDock)
{
    using Kind = PillPhase::Kind;
    struct Case
    {
        ShapeState state;
        QSizeF bottom;
        QSizeF side;
    };
    const Case cases[] = {
        {{Kind::notice, false, 0, 272, false}, {272, 44}, {272, 44}},
        {{Kind::notice, false, 0, 700, true}, {600, 64}, {380, 80}},
        {{Kind::recording, false, 0}, {220, 44}, {50, 236}},
        {{Kind::recording, false, 2}, {256, 44}, {50, 270}},
        {{Kind::idle, true}, {150, 44}, {50, 70}},
        {{Kind::idle, false}, {76, 22}, {26, 80}},
        {{Kind::starting}, {0, 0}, {0, 0}},
        {{Kind::processing}, {0, 0}, {0, 0}},
        {{Kind::done}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state.phase));
        ShapeState bottom = c.state;
        bottom.dock = PillDock::bottom;
        EXPECT_EQ(shapeSize(bottom), c.bottom);
        ShapeState side = c.state;
        side.dock = PillDock::right;
        EXPECT_EQ(shapeSize(side), c.side);
    }
    const QRectF panel = dockFrame(PillDock::bottom, kScreen);
    EXPECT_EQ(hitRect({Kind::idle, false}, panel), QRectF(718, 960, 76, 22));
    const QRectF right = dockFrame(PillDock::right, kScreen);
    ShapeState recording{Kind::recording};
    recording.dock = PillDock::right;
    EXPECT_EQ(hitRect(recording, right), QRectF(1462, 386, 50, 236));
    recording.dragging = true;
    EXPECT_EQ(hitRect(recording, right), right);
}

TEST(PillDocking, NoJumpWithinEightyPoints)
{
    const QRectF panel(456, 882, 600, 100);
    EXPECT_FALSE(followsPointer(false, false, panel, {400, 850}));
    EXPECT_TRUE(followsPointer(false, false, panel, {370, 850}));
    EXPECT_FALSE(followsPointer(false, true, panel, {2000, 100}));
    EXPECT_FALSE(followsPointer(true, false, panel, {2000, 100}));
}

TEST(PillDocking, ResultCardStandsBesideThePill)
{
    const QSizeF card(420, 300);
    struct Case
    {
        const char* name;
        PillDock dock;
        QRectF visible;
        QRectF expected;
    };
    const Case cases[] = {
        // Above the pill, its bottom 46 points above the panel's bottom; halves away from zero.
        {"bottom", PillDock::bottom, kScreen, {546, 636, 420, 300}},
        {"bottom, odd width", PillDock::bottom, QRectF(0, 0, 1001, 800), {291, 454, 420, 300}},
        {"left", PillDock::left, kScreen, {44, 354, 420, 300}},
        {"right", PillDock::right, kScreen, {1048, 354, 420, 300}},
        // A screen shorter than the card: its top stays on the visible frame.
        {"right, short", PillDock::right, QRectF(0, 100, 1512, 250), {1048, 100, 420, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF pill = dockFrame(c.dock, c.visible);
        EXPECT_EQ(resultCardFrame(c.dock, pill, c.visible, card), c.expected);
    }
    // Beside a pill low on the screen the card is pulled up to the visible frame's bottom.
    const QRectF shortScreen(0, 0, 800, 400);
    const QRectF lowPill(420, 300, 380, 320);
    EXPECT_EQ(resultCardFrame(PillDock::right, lowPill, shortScreen, {300, 200}).bottom(), 400);
}

// An unedited card closes once the pointer has been away for more than 5 s; the pointer at the
// card or the card's keyboard keep it; an edited card stays.
TEST(PillDocking, ResultCardLife)
{
    ResultCardLife life{.shownAt = 10};
    EXPECT_FALSE(life.tickCloses(14.9, false, false, false));
    EXPECT_FALSE(life.tickCloses(15.0, false, false, false));
    EXPECT_TRUE(life.tickCloses(15.01, false, false, false));
    EXPECT_FALSE(life.tickCloses(30, false, false, true)) << "an edited card stays";

    ResultCardLife kept{.shownAt = 0};
    EXPECT_FALSE(kept.tickCloses(4, true, false, false));
    EXPECT_FALSE(kept.tickCloses(8.5, false, false, false)) << "the life runs from the last visit";
    EXPECT_FALSE(kept.tickCloses(9.5, false, true, false)) << "the keyboard keeps it";
    EXPECT_TRUE(kept.tickCloses(14.6, false, false, false));
}

} // namespace
} // namespace quillon::pill
