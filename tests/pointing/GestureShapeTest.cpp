/*
 * Draws pointer paths in code and checks which shape is recognised in them, if any. Most tests
 * pass a sampled path through the whole recognition; those about exact limits hand corner points
 * straight to a single matcher. The last test covers recordings with times, where a span may hold
 * no shape or no samples at all. Coordinates are screen points with y growing downwards, so a
 * check mark first gains y and then loses it.
 */
#include "pointing/GestureShape.h"
#include "pointing/PointingGesture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quillon;

namespace {

// A polyline through the corners, densely sampled the way a mouse draws it.
std::vector<QPointF> drawn(std::vector<QPointF> corners, QPointF offset = {500, 500})
{
    // An edge contributes 20 points and leaves out its end corner, which the next edge starts
    // with, so no corner is doubled. Three corners give 2 * 20 + 1 = 41 points.
    std::vector<QPointF> path;
    for (size_t i = 1; i < corners.size(); ++i) {
        for (int k = 0; k < 20; ++k)
            path.push_back(offset + corners[i - 1] + (corners[i] - corners[i - 1]) * (k / 20.0));
    }
    // Closes the last edge. This needs at least one corner, so the empty path in the table below
    // is passed without this helper.
    path.push_back(offset + corners.back());
    return path;
}

// Keeps the shape and drops the rest of the match, so that a table can compare it directly, with
// nullopt for no match.
std::optional<GestureShape> shapeOf(const std::vector<QPointF>& path)
{
    const auto match = GestureShape::recognize(path);
    return match ? std::optional<GestureShape>(match->shape) : std::nullopt;
}

// A meander: a zig-zag of small waves along a line, far from any three-corner outline.
std::vector<QPointF> meander()
{
    std::vector<QPointF> path;
    for (int i = 0; i <= 200; ++i) {
        // x runs from 0 to 300 with a wave about 94 points long, so the path has a little over
        // three waves.
        const double x = i * 1.5;
        path.push_back({500 + x, 500 + 40 * std::sin(x / 15.0)});
    }
    return path;
}

} // namespace

TEST(GestureShape, RawValues)
{
    EXPECT_EQ(GestureShape::fromRawValue(u"arrow"), GestureShape::arrow);
    EXPECT_FALSE(GestureShape::fromRawValue(u"Arrow"));
    EXPECT_EQ(GestureShape(GestureShape::cross).rawValue(), "cross");
}

TEST(GestureShape, RecognisesDrawnShapes)
{
    // The refused paths sit close to accepted ones and break one trait each: a check must end
    // above its start, a cross needs strokes that intersect, and an arrow needs its shaft first
    // and a barb on either side of it.
    struct Case
    {
        const char* name;
        std::vector<QPointF> path;
        std::optional<GestureShape> shape;
    } cases[] = {
        {"check", drawn({{0, 0}, {25, 30}, {85, -50}}), GestureShape::check},
        {"check ending below its start", drawn({{0, 0}, {25, 60}, {85, 20}}), std::nullopt},
        {"check mirrored upwards", drawn({{0, 0}, {25, -30}, {85, 50}}), std::nullopt},
        {"cross falling first", drawn({{0, 0}, {80, 80}, {80, 0}, {0, 80}}), GestureShape::cross},
        {"cross rising first", drawn({{0, 80}, {80, 0}, {0, 0}, {80, 80}}), GestureShape::cross},
        {"two falling strokes", drawn({{0, 0}, {80, 80}, {0, 10}, {80, 90}}), std::nullopt},
        {"parallel strokes", drawn({{0, 0}, {80, 80}, {100, 80}, {20, 0}}), std::nullopt},
        {"arrow, barbs drawn from the tip twice",
         drawn({{0, 0}, {220, 0}, {190, -30}, {220, 0}, {190, 30}}), GestureShape::arrow},
        {"arrow, barb to barb", drawn({{0, 0}, {220, 0}, {190, -30}, {190, 30}}),
         GestureShape::arrow},
        {"arrow drawn head first", drawn({{190, -30}, {220, 0}, {0, 0}, {190, 30}}), std::nullopt},
        {"arrow with both barbs on one side",
         drawn({{0, 0}, {220, 0}, {190, -30}, {220, 0}, {180, -15}}), std::nullopt},
        {"meander", meander(), std::nullopt},
        {"empty", {}, std::nullopt},
        {"single point", {{3, 4}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shapeOf(c.path), c.shape) << c.name;
}

TEST(GestureShape, ArrowAnchorIsItsTip)
{
    const auto match =
        GestureShape::recognize(drawn({{0, 0}, {220, 0}, {190, -30}, {220, 0}, {190, 30}}));
    ASSERT_TRUE(match);
    ASSERT_TRUE(match->anchor);
    // The tip is the second corner, (220, 0), moved by the offset of (500, 500). The tolerance
    // allows for a corner found on the sampled path.
    EXPECT_NEAR(match->anchor->x(), 720, 3);
    EXPECT_NEAR(match->anchor->y(), 500, 3);
}

TEST(GestureShape, SizeGateOnTheBoundingBoxDiagonal)
{
    // A check scaled so that its box diagonal lies just inside or outside 40...1200 points.
    const auto check = [](double diagonal) {
        // The unscaled check spans 85 by 80 points, from y = -50 to y = 30, a diagonal of about
        // 116.7. Dividing by it makes the argument the diagonal of the drawn check.
        const double scale = diagonal / std::hypot(85, 80);
        return drawn({{0, 0}, {25 * scale, 30 * scale}, {85 * scale, -50 * scale}});
    };
    EXPECT_FALSE(shapeOf(check(38)));
    EXPECT_EQ(shapeOf(check(42)), GestureShape::check);
    EXPECT_EQ(shapeOf(check(1190)), GestureShape::check);
    EXPECT_FALSE(shapeOf(check(1210)));
}

TEST(GestureShape, TooFewResampledPoints)
{
    // 7 points after resampling at 3 pt: a path of 18 points' length.
    EXPECT_EQ(GestureShape::resample({{0, 0}, {18, 0}}, 3.0).size(), 7u);
    EXPECT_FALSE(GestureShape::recognize({{0, 0}, {18, 0}}));
}

TEST(GestureShape, CheckStrokeRatioBoundaries)
{
    // Vertices given directly: down-stroke 20 pt at 60°, up-stroke at 45° of the given ratio.
    const auto vertices = [](double ratio) {
        const QPointF v0(0, 0);
        // With y downwards, positive sine goes down. The second stroke subtracts from y to go up,
        // and both directions have length 1, so the strokes measure 20 and 20 * ratio points.
        const QPointF v1 =
            v0 + 20 * QPointF(std::cos(std::numbers::pi / 3), std::sin(std::numbers::pi / 3));
        const QPointF v2 = v1 + 20 * ratio * QPointF(std::sqrt(0.5), -std::sqrt(0.5));
        return std::vector<QPointF>{v0, v1, v2};
    };
    // The accepted ratios run from 1.3 to 6. The tiny shift inwards keeps rounding in the computed
    // lengths from pushing a limit value outside.
    EXPECT_TRUE(GestureShape::matchCheck(vertices(1.3 + 1e-12)));
    EXPECT_TRUE(GestureShape::matchCheck(vertices(6 - 1e-12)));
    EXPECT_FALSE(GestureShape::matchCheck(vertices(1.29)));
    EXPECT_FALSE(GestureShape::matchCheck(vertices(6.01)));
}

TEST(GestureShape, CrossWinsOverArrowForTheSameVertices)
{
    // A shaft with two barbs whose barb-to-barb stroke crosses the shaft at 70 % of its length.
    const std::vector<QPointF> v{{0, 0}, {100, 100}, {100, 40}, {40, 100}};
    // Both matchers must accept these corners; otherwise the last line would say nothing about
    // which of them takes precedence. The strokes meet at (70, 70).
    ASSERT_TRUE(GestureShape::matchCross(v));
    ASSERT_TRUE(GestureShape::matchArrow(v));
    EXPECT_EQ(shapeOf(drawn(v)), GestureShape::cross);
}

TEST(GestureShape, ArrowWithThreeBarbsIsNoArrow)
{
    // Three barb ends follow the tip at (200, 0), two above the shaft and one below.
    const std::vector<QPointF> v{{0, 0}, {200, 0}, {170, -30}, {170, 30}, {170, -25}};
    EXPECT_FALSE(GestureShape::matchArrow(v));
}

TEST(GestureShape, SpanRecordsStillPointerCircleAndReversedTimes)
{
    EXPECT_FALSE(GestureShape::recognizeSpan({}, 0, 1));
    std::vector<GestureShape::TimedPoint> still;
    // 30 samples at 60 a second, from 0 to about 0.483 s, all at one place.
    for (int i = 0; i < 30; ++i)
        still.push_back({i / 60.0, {640, 360}});
    // Sample 24 falls exactly on 0.4 s, so the end of the span is inclusive. A still pointer gives
    // a result with a place but no shape.
    const auto rest = GestureShape::recognizeSpan(still, 0, 0.4);
    ASSERT_TRUE(rest);
    EXPECT_FALSE(rest->shape);
    EXPECT_EQ(rest->at, QPointF(640, 360));
    EXPECT_EQ(rest->path.front()[0], 0);
    EXPECT_EQ(rest->path.back()[0], 24 / 60.0); // the last sample of the span is always kept
    // Kept samples are at least 0.05 s apart, three steps at this rate. The loop stops before the
    // last one, which is kept however close it lies.
    for (size_t i = 1; i + 1 < rest->path.size(); ++i)
        EXPECT_GE(rest->path[i][0] - rest->path[i - 1][0], 0.05 - 1e-12);

    const auto reversed = GestureShape::recognizeSpan(still, 0.3, 0.1);
    EXPECT_FALSE(reversed); // no sample lies between 0.3 and 0.1
    // A span of no length still holds sample 6, at exactly 0.1 s, and so gives a result.
    const auto point = GestureShape::recognizeSpan(still, 0.1, 0.1);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->end, 0.1);
    const auto backwards = GestureShape::recognizeSpan(still, 1.0 / 6, 1.0 / 6 - 0.5);
    EXPECT_FALSE(backwards);
}
