/*
 * Checks the geometry PostProcessor derives from an event's position and path: the screenshot
 * crop, the part of a path that is the gesture, the trail, and the scaling to pixels. Path entries
 * are {time, x, y} with x and y as fractions of the frame. The paths are computed from lines and
 * circles, so the expected values can be worked out by hand.
 */
#include "session/PostProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quillon;

namespace {

constexpr double kW = 1920;
constexpr double kH = 1080;

InputEvent at(InputEvent::Kind kind, double x, double y)
{
    InputEvent e;
    e.kind = kind;
    e.x = x / kW;
    e.y = y / kH;
    return e;
}

std::vector<double> entry(double t, double x, double y)
{
    return {t, x / kW, y / kH};
}

} // namespace

TEST(PointerCrop, ClickCropIsAThirdOfTheImageSlidInside)
{
    // A third of the image is 640 × 360. Centred on (960, 540) it starts at (640, 360); centred on
    // (10, 10) it would start at (-310, -170), so it is moved to the corner with its size kept.
    EXPECT_EQ(PostProcessor::shotCrop(at(InputEvent::Kind::click, 960, 540), 1920, 1080),
              QRectF(640, 360, 640, 360));
    EXPECT_EQ(PostProcessor::shotCrop(at(InputEvent::Kind::click, 10, 10), 1920, 1080),
              QRectF(0, 0, 640, 360));
}

TEST(PointerCrop, DragsCoverTheirPathWithAMarginOfAFifth)
{
    InputEvent wide = at(InputEvent::Kind::drag, 20, 20);
    wide.path = std::vector<std::vector<double>>{entry(0, 20, 20), entry(1, 1900, 1060)};
    EXPECT_EQ(PostProcessor::shotCrop(wide, 1920, 1080), QRectF(0, 0, 1920, 1080));

    InputEvent long1000 = at(InputEvent::Kind::drag, 400, 540);
    long1000.path = std::vector<std::vector<double>>{entry(0, 400, 540), entry(1, 1400, 540)};
    const QRectF crop = PostProcessor::shotCrop(long1000, 1920, 1080);
    // The path is 1000 wide, so the margin is 200 on each side: 400 - 200 = 200 and 1000 + 2 × 200
    // = 1400.
    EXPECT_EQ(crop.left(), 200);
    EXPECT_EQ(crop.width(), 1400);
}

TEST(PointerCrop, PointingLeavesOutALongStraightFlightButNotAShortOne)
{
    // Flies in a straight line of the given length to (1000, 500) by 0.5 s, then circles that spot
    // at a radius of 30 until 1.5 s.
    const auto flight = [](double length) {
        InputEvent e = at(InputEvent::Kind::point, 1000, 500);
        std::vector<std::vector<double>> path;
        for (int i = 0; i <= 10; ++i)
            path.push_back(entry(0.05 * i, 1000 - length + length * i / 10, 500));
        for (int i = 1; i <= 20; ++i) {
            const double t = 0.5 + 0.05 * i;
            path.push_back(entry(t, 1000 + 30 * std::sin(6 * t), 500 + 30 * std::cos(6 * t)));
        }
        e.t = 0.6;
        e.endT = 1.5;
        e.path = path;
        return e;
    };
    // The small tolerance allows for rounding in 0.05 * i.
    EXPECT_GE(PostProcessor::gesturePath(flight(500), kW, kH).front()[0], 0.5 - 1e-9);
    EXPECT_GT(PostProcessor::shotCrop(flight(500), 1920, 1080).left(), 500);
    EXPECT_EQ(PostProcessor::gesturePath(flight(100), kW, kH).front()[0], 0);

    InputEvent shaped = flight(500);
    shaped.shape = QStringLiteral("arrow");
    // With a shape set the flight belongs to the gesture, so the crop has to reach back past its
    // start at x = 500.
    EXPECT_LE(PostProcessor::shotCrop(shaped, 1920, 1080).left(), 500 - 60);
    EXPECT_EQ(PostProcessor::trailPoints(shaped, kW, kH), *shaped.path);
}

TEST(PointerCrop, TrailOfACircleThenAFlightIsTheClosedLoop)
{
    InputEvent e = at(InputEvent::Kind::point, 960, 540);
    std::vector<std::vector<double>> path;
    // 44 steps of a 40-step circle overshoot the full turn by 36 degrees, and end at 1.1 s, where
    // the flight takes over.
    for (int i = 0; i <= 44; ++i) {
        const double phi = 2 * std::numbers::pi * i / 40;
        path.push_back(entry(0.025 * i, 960 + 80 * std::cos(phi), 540 + 80 * std::sin(phi)));
    }
    for (int j = 1; j <= 8; ++j)
        path.push_back(entry(1.1 + 0.03 * j, 960 + 80 * std::cos(0.7) + 60 * j, 540 + 60));
    e.t = 0;
    e.endT = path.back()[0];
    e.path = path;
    const auto trail = PostProcessor::trailPoints(e, kW, kH);
    ASSERT_GE(trail.size(), 6u);
    EXPECT_DOUBLE_EQ(trail.front()[1], trail.back()[1]);
    EXPECT_DOUBLE_EQ(trail.front()[2], trail.back()[2]);
    // The circle's radius is 80, while the first flight point is already about 135 from the
    // centre, so a single one left in the trail would fail.
    for (const auto& point : trail)
        EXPECT_LT(std::hypot(point[1] * kW - 960, point[2] * kH - 540), 85);
}

TEST(PointerCrop, EventWithoutAPathUsesItsPoints)
{
    InputEvent e = at(InputEvent::Kind::point, 960, 540);
    EXPECT_TRUE(PostProcessor::spanPath(e).empty());
    EXPECT_TRUE(PostProcessor::gesturePath(e, kW, kH).empty());
    EXPECT_TRUE(PostProcessor::trailPoints(e, kW, kH).empty());
    EXPECT_EQ(PostProcessor::shotCrop(e, 1920, 1080), QRectF(640, 360, 640, 360));
}

TEST(PointerCrop, ScaleEventRoundsAndPrefersItsOwnScreenSize)
{
    InputEvent e = at(InputEvent::Kind::click, 0, 0);
    e.x = 0.5;
    e.y = 0.25;
    e.t = 0.125;
    e.endT = 1.234;
    // This size wins over the 100 × 100 passed in: 0.5 × 1920 = 960 and 0.25 × 1200 = 300.
    e.screenSize = std::vector<double>{1920, 1200};
    e.path = std::vector<std::vector<double>>{{0.125, 0.5, 0.5}};
    const InputEvent scaled = PostProcessor::scaleEvent(e, 100, 100);
    EXPECT_EQ(scaled.x, 960);
    EXPECT_EQ(scaled.y, 300);
    EXPECT_DOUBLE_EQ(scaled.t, 0.13);
    EXPECT_DOUBLE_EQ(*scaled.endT, 1.23);
    EXPECT_EQ((*scaled.path)[0], (std::vector<double>{0.13, 960, 600}));
}

TEST(PointerCrop, TurnCountAndStraightTail)
{
    std::vector<QPointF> circle;
    for (int i = 0; i <= 40; ++i) {
        const double phi = 2 * std::numbers::pi * i / 40;
        circle.push_back({100 * std::cos(phi), 100 * std::sin(phi)});
    }
    // The 40 chords meet at 39 inner corners, whose angles add up to 39/40 = 0.975 of a turn; the
    // tolerance admits that.
    EXPECT_NEAR(PostProcessor::turnCount(circle), 1, 0.05);
    EXPECT_EQ(PostProcessor::boxArea({}), 0);
    std::vector<std::vector<double>> tail{entry(0, 0, 0), entry(0.1, 0, 100), entry(0.2, 40, 100),
                                          entry(0.3, 80, 100)};
    // The path goes down, then turns right at (0, 100); its last two steps of 40 px form the
    // straight tail.
    EXPECT_EQ(PostProcessor::straightTail(tail, kW, kH), 2);
}
