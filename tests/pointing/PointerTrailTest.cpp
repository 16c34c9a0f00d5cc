/*
 * Follows the laser trail from cursor positions to painted pixels, with times passed in so that
 * fades are exact. Calls to update adjust the presence and add or prune points; samples turns the
 * points into positions with alpha, which smooth subdivides and paths converts to the glow, beam
 * and core outlines. Further tests paint samples through PointerColor and compare pixels, check
 * the lifetime of the overlay's marks, and decode the preview image written to disk.
 */
#include "pointing/PointerTrail.h"
#include "platform/MemoryDefaults.h"
#include "pointing/PointerColor.h"
#include "pointing/PointerOverlay.h"
#include "pointing/PointerPreview.h"

#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

constexpr double kFrame = 1.0 / 60;

} // namespace

TEST(PointerTrail, TheFirstFrameGoesStraightToItsPresence)
{
    PointerTrail lit;
    lit.update(true, {10, 10}, 5.0);
    EXPECT_DOUBLE_EQ(lit.presence(), 1);
    EXPECT_EQ(lit.points().size(), 1u);
    // A fully present cursor that is not moving is drawn at 0.6; the still-cursor test below
    // settles at the same value.
    EXPECT_DOUBLE_EQ(lit.opacity(), 0.6);

    PointerTrail dark;
    dark.update(false, {10, 10}, 5.0);
    EXPECT_DOUBLE_EQ(dark.presence(), 0);
    EXPECT_TRUE(dark.points().empty());
}

TEST(PointerTrail, PruningKeepsOnePointBeyondTheFade)
{
    PointerTrail trail;
    for (int i = 0; i <= 60; ++i)
        trail.update(true, {double(i), 0}, i * kFrame);
    // The last frame is at 1.0 s and 0.25 s is 15 frames, so point 45 sits right at the limit and
    // point 44, about 0.267 s old, is the one kept beyond it. The 1e-9 below absorbs rounding of
    // the frame times.
    const double now = 60 * kFrame;
    // The second-oldest point is at most 0.25 s old; the oldest may be older.
    ASSERT_GE(trail.points().size(), 3u);
    EXPECT_LE(now - trail.points()[1].t, PointerTrail::kTrailLife + 1e-9);
    EXPECT_GT(now - trail.points()[0].t, PointerTrail::kTrailLife);
}

TEST(PointerTrail, AFastSweepFadesOutAtItsLengthInAZeroAlphaPoint)
{
    PointerTrail trail;
    // 60 points a frame: 3600 points a second, far beyond 240 points in 0.25 s.
    for (int i = 0; i <= 10; ++i)
        trail.update(true, {60.0 * i, 0}, i * kFrame);
    // The newest point is at x = 600, so the trail ends at 600 - 240 = 360. The cursor was there
    // four frames ago, about 0.067 s, so it is the length that cuts the trail here and not the
    // age.
    const std::vector<TrailSample> samples = trail.samples(10 * kFrame);
    ASSERT_GE(samples.size(), 2u);
    EXPECT_DOUBLE_EQ(samples.front().alpha, 0);
    EXPECT_DOUBLE_EQ(samples.back().alpha, 1);
    // The fade crosses zero 240 points behind the newest point.
    EXPECT_NEAR(samples.back().p.x() - samples.front().p.x(), 240, 1e-6);
}

TEST(PointerTrail, AStillLitCursorIsThreeConcentricCircles)
{
    PointerTrail trail;
    // The cursor jitters by 0.01 and stops on an odd step, hence the centre at 100.01. Samples
    // this close together are merged into one by smooth.
    for (int i = 0; i < 30; ++i)
        trail.update(true, {100 + 0.01 * (i % 2), 50}, i * kFrame);
    const std::vector<TrailSample> samples = trail.samples(29 * kFrame);
    ASSERT_GT(samples.size(), 1u);
    EXPECT_EQ(PointerTrail::smooth(samples).size(), 1u);
    const std::optional<TrailPaths> paths = PointerTrail::paths(samples, 1.0);
    ASSERT_TRUE(paths);
    const QPointF centre(100.01, 50);
    for (const QPainterPath* path : {&paths->glow, &paths->beam, &paths->core})
        EXPECT_NEAR(path->boundingRect().center().x(), centre.x(), 0.02);
    EXPECT_NEAR(paths->glow.boundingRect().width(), 2 * 4.0, 1e-6);
    EXPECT_NEAR(paths->beam.boundingRect().width(), 2 * 1.8, 1e-6);
    EXPECT_NEAR(paths->core.boundingRect().width(), 2 * 0.45, 1e-6);
    EXPECT_NEAR(trail.opacity(), 0.6, 1e-3);
    EXPECT_FALSE(PointerTrail::paths({}, 1.0));
}

TEST(PointerTrail, TheLaserGoingOutEmptiesTheTrailOnceThePresenceIsGone)
{
    PointerTrail trail;
    int frame = 0;
    for (; frame < 20; ++frame)
        trail.update(true, {frame * 5.0, 0}, frame * kFrame);
    trail.update(false, {frame * 5.0, 0}, frame * kFrame);
    EXPECT_FALSE(trail.points().empty()); // still following while it fades
    // Frame 20 was used just above, so counting resumes at 21. The limit of 120 keeps the loop
    // finite should the presence never reach 0, and the last check tells the two endings apart.
    for (++frame; frame < 120 && trail.presence() > 0; ++frame) {
        trail.update(false, {frame * 5.0, 0}, frame * kFrame);
        // Points are added while the presence is above 0.02, never below it.
        EXPECT_EQ(trail.points().empty(), trail.presence() <= 0.02);
    }
    EXPECT_TRUE(trail.points().empty());
    EXPECT_DOUBLE_EQ(trail.presence(), 0);
    EXPECT_LT(frame, 120);
}

TEST(PointerTrail, SplineSubdividesAndInterpolatesAlpha)
{
    const std::vector<TrailSample> two{{{0, 0}, 0.0}, {{30, 0}, 1.0}};
    const std::vector<TrailSample> smooth = PointerTrail::smooth(two);
    ASSERT_EQ(smooth.size(), 11u); // the first plus ten steps of 3 points
    EXPECT_EQ(smooth.back().p, QPointF(30, 0));
    // Index 5 is halfway through the ten steps: 5 * 3 = 15 along the line, at alpha 0.5.
    EXPECT_NEAR(smooth[5].alpha, 0.5, 1e-9);
    EXPECT_NEAR(smooth[5].p.x(), 15, 1e-6);
}

TEST(PointerOverlay, TurningTheEffectOffMidDragRemovesTheLine)
{
    std::shared_ptr<platform::MemoryDefaults> store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scoped{store};
    PointerOverlay overlay(QRectF(100, 100, 400, 300), PointerOverlay::Surface::none);
    overlay.dragMark({150, 150});
    overlay.extendDragMark({200, 150});
    EXPECT_TRUE(overlay.hasDragMark());
    overlay.setActive(false);
    EXPECT_FALSE(overlay.hasDragMark());
    overlay.ringMark({200, 150});
    EXPECT_EQ(overlay.markCount(), 0u);
    overlay.setActive(true);
    // clickMark takes no time, so this update sets the clock the mark starts from. The mark is
    // still there at 1.5 and gone 0.01 s after its full duration counted from 1.0.
    overlay.updateTrail(false, {0, 0}, 1.0);
    overlay.clickMark({120, 120});
    overlay.updateTrail(false, {0, 0}, 1.5);
    EXPECT_EQ(overlay.markCount(), 1u);
    overlay.updateTrail(false, {0, 0}, 1.0 + PointerOverlay::kClickMarkSeconds + 0.01);
    EXPECT_EQ(overlay.markCount(), 0u); // a mark removes itself when its animation ends
}

TEST(PointerPreview, WritesADecodableJpegOfTheTwoTrails)
{
    std::shared_ptr<platform::MemoryDefaults> store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scoped{store};
    QTemporaryDir dir;
    const QString path = dir.filePath("preview.jpg");
    ASSERT_TRUE(renderPointerTrailPreview(path, std::nullopt));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1040, 600));
    // The grey fill in a corner; the red laser somewhere in the trails' area.
    EXPECT_NEAR(image.pixelColor(5, 5).lightnessF(), 0.96, 0.02);
    bool red = false;
    // Looking at every second pixel both ways is enough for a stroke this wide. The colour limits
    // are loose because JPEG compression shifts the values.
    for (int y = 0; y < 600 && !red; y += 2) {
        for (int x = 0; x < 1040 && !red; x += 2) {
            const QColor c = image.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 120 && c.blue() < 140;
        }
    }
    EXPECT_TRUE(red);
}

TEST(PointerColorLaser, AnEmptyTrailLeavesTheImageAndOneSampleDrawsThreeDiscs)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QImage before = image;
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&image);
        PointerColor(PointerColor::blue).laserColors(painter, {}, 1.8);
    }
    EXPECT_EQ(image, before);
    {
        QPainter painter(&image);
        // The last argument scales the radii of the still cursor: glow 4.0 * 1.8 = 7.2, beam 1.8 *
        // 1.8 = 3.24, core 0.45 * 1.8 = 0.81. The pixels below are picked by their distance from
        // the centre.
        PointerColor(PointerColor::blue).laserColors(painter, {{QPointF(20, 20), 1.0}}, 1.8);
    }
    // The core is near white over the beam's blue; the glow reaches past the beam.
    const QColor centre = image.pixelColor(20, 20);
    const QColor beam = image.pixelColor(22, 20);    // within the beam's 3.24
    const QColor glow = image.pixelColor(25, 20);    // within the glow's 7.2 only
    const QColor outside = image.pixelColor(29, 20); // beyond every disc
    EXPECT_GT(centre.red(), beam.red());
    EXPECT_LT(beam.red(), 60);
    // The glow's alpha of 0.13 over white gives a red of about 225, a light tint between the two
    // limits.
    EXPECT_LT(glow.red(), 255);
    EXPECT_GT(glow.red(), 200);
    EXPECT_EQ(outside, QColor(Qt::white));
}

// A trail that crosses itself, as a circling pointer's does, is filled where it overlaps too.
TEST(PointerColorLaser, ATrailCrossingItselfIsFilledWhereItOverlaps)
{
    std::vector<TrailSample> samples;
    const auto walk = [&](QPointF from, QPointF to) {
        // The end point is left out because the next stretch starts there; the final one is added
        // by hand after the last walk.
        for (int step = 0; step < 20; ++step)
            samples.push_back({from + (to - from) * (step / 20.0), 1.0});
    };
    walk({10, 50}, {90, 50});
    walk({90, 50}, {90, 10});
    walk({90, 10}, {50, 10});
    walk({50, 10}, {50, 90});
    samples.push_back({QPointF(50, 90), 1.0});

    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PointerColor(PointerColor::blue).laserColors(painter, samples, 1.8);
    }
    const QColor alone = image.pixelColor(30, 50);    // the first stretch, crossed by nothing
    const QColor crossing = image.pixelColor(50, 50); // where the last stretch runs over it
    EXPECT_NE(alone, QColor(Qt::white));
    // Equal colours rule out both a hole, as odd-even filling would leave where the trail covers
    // itself twice, and a darker patch from painting the overlap twice.
    EXPECT_EQ(crossing, alone);
}
