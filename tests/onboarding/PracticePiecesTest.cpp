// The moving pieces of the practice pages: the wiggling pointer of the no-hold callout, whose
// trail and rest follow the 2 s cycle and whose preview time fixes every frame, and the bars of
// a listening practice field.
#include "onboarding/ListeningBars.h"
#include "onboarding/WiggleDemo.h"

#include "core/VirtualTime.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

TEST(WiggleDemo, ThePointerShakesForOnePointThreeSecondsThenRestsAndTheTrailFollows)
{
    const QPointF anchor(25, 14);
    const struct
    {
        const char* name;
        double phase;
        bool moved;
        size_t segments;
    } cases[] = {
        {"the cycle's start: no trail, every older time is before it", 0, false, 0},
        {"shaking", 0.5, true, 12},
        {"the shake's end", 1.3, false, 11},
        {"the last trail before the rest", 1.497, false, 1},
        {"resting, the trail gone", 1.4985, false, 0},
        {"resting", 1.9, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF offset = wiggle::offset(c.phase);
        EXPECT_EQ(!offset.isNull(), c.moved);
        EXPECT_LE(std::abs(offset.x()), 11);
        EXPECT_LE(std::abs(offset.y()), 3);
        const std::vector<wiggle::Segment> trail = wiggle::trail(c.phase, anchor);
        EXPECT_EQ(trail.size(), c.segments);
        for (size_t i = 1; i < trail.size(); ++i)
            EXPECT_GT(trail[i].strength, trail[i - 1].strength) << "the oldest is the faintest";
    }
    EXPECT_DOUBLE_EQ(wiggle::phaseAt(1'000'000'000.5), 0.5);
}

TEST(WiggleDemo, APreviewTimeDrawsTheSameFrameWhateverTheClock)
{
    VirtualTime time;
    WiggleDemo::previewTime() = 0.5;
    WiggleDemo demo;
    const QImage first = demo.grab().toImage();
    time.advance(0.37);
    EXPECT_EQ(demo.grab().toImage(), first);
    WiggleDemo::previewTime().reset();
    time.advance(0.37);
    EXPECT_NE(demo.grab().toImage(), first) << "the clock moves the pointer without it";
}

TEST(ListeningBars, EachBarStaysBetweenFourAndTwelvePoints)
{
    for (double t = 0; t < 3; t += 0.01) {
        for (int i = 0; i < ListeningBars::kBars; ++i) {
            EXPECT_GE(ListeningBars::barHeight(i, t), 4);
            EXPECT_LE(ListeningBars::barHeight(i, t), 12);
        }
    }
}

} // namespace
