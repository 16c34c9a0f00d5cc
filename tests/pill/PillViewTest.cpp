#include "pill/PillView.h"
#include "pill/CapturePreview.h"
#include "pill/PillPreview.h"
#include "ui/ResultCardView.h"

#include "core/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

// Dark: a pixel of a pill's capsule rather than of the grey background.
bool isDark(const QImage& image, QPointF points)
{
    return QColor(image.pixel((points * kPreviewScale).toPoint())).lightness() < 60;
}

TEST(PillPreview, TheImageHoldsTheColumnTheCardAndTheSideRowAtScaleTwo)
{
    const QImage image = renderPillPreview(std::nullopt);
    const int card = ui::ResultCardView::kWidth + 2 * ui::ResultCardView::kPadding;
    // (20 + 600 + 24 + card + 24 + 5 x 380 + 20) x 2 wide, (20 + 10 x 100 + 20) x 2 high.
    EXPECT_EQ(image.size(), QSize((2588 + card) * 2, 2080));
    // The recording pill (fourth of the column) stands on the bottom of its 600 x 100 frame:
    // just inside its top edge, above the waveform, is the capsule's dark fill.
    EXPECT_TRUE(isDark(image, {20 + 300, 20 + 3 * 100 + 100 - 3 - 34 + 3}));
    EXPECT_FALSE(isDark(image, {20 + 300, 20 + 3 * 100 + 20}));

    QTemporaryDir session;
    writeAtomically(QDir(session.path()).filePath("session.md"), QByteArray("A short result.\n"));
    EXPECT_EQ(renderPillPreview(session.path()).size(), image.size());
}

TEST(CapturePreview, FiveBottomPillsAndTwoSidePillsAtScaleTwo)
{
    const QImage image = renderCapturePreview();
    // (20 + 600 + 24 + 2 x 380 + 20) x 2 by (20 + 5 x 100 + 20) x 2.
    EXPECT_EQ(image.size(), QSize(2848, 1080));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(isDark(image, {20 + 300, 20 + i * 100.0 + 100 - 3 - 34 + 3})) << "recording";
    }
    // The side pills on their backdrop, vertically centred: the left one at the left edge.
    const double middle = 20 + 250;
    EXPECT_TRUE(isDark(image, {644 + 3 + 3, middle}));
    EXPECT_TRUE(isDark(image, {644 + 760 - 3 - 3, middle}));
    EXPECT_FALSE(isDark(image, {644 + 190, middle - 100}));
}

TEST(CapturePreview, AnUnwritablePathIsReported)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("missing/preview.png");
    EXPECT_EQ(runCapturePreview(path), 1);
    const QString written = QDir(folder.path()).filePath("preview.png");
    EXPECT_EQ(runCapturePreview(written), 0);
    EXPECT_EQ(QImage(written).size(), QSize(2848, 1080));
}

TEST(PillView, ButtonsCallTheirCallbacksUnlessTapsAreSuppressed)
{
    PillModel model;
    int stops = 0, cancels = 0, records = 0;
    model.onStop = [&] { ++stops; };
    model.onCancel = [&] { ++cancels; };
    model.onRecord = [&] { ++records; };
    PillView view(model);
    view.resize(600, 100);
    auto press = [&](const QRectF& where) {
        QMouseEvent event(QEvent::MouseButtonPress, where.center(), where.center(), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    };
    model.phase = PillPhase::recording();
    press(view.currentLayout().stop);
    press(view.currentLayout().cancel);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(cancels, 1);
    model.suppressTap = true;
    press(view.currentLayout().stop);
    EXPECT_EQ(stops, 1);
    model.suppressTap = false;
    model.phase = PillPhase::idle();
    model.hovering = true;
    press(view.currentLayout().start);
    EXPECT_EQ(records, 1);
    // The buttons lie inside the shape that takes the clicks.
    model.phase = PillPhase::recording();
    const PillLayout layout = view.currentLayout();
    EXPECT_TRUE(layout.shape.contains(layout.stop) && layout.shape.contains(layout.cancel));
}

} // namespace
} // namespace quillon::pill

namespace quillon::pill {
namespace {

PillModel recordingAt(PillDock dock, int captures, std::optional<QString> caption = {})
{
    PillModel model;
    model.phase = PillPhase::recording();
    model.dock = dock;
    model.captures = captures;
    model.captureCaption = caption;
    return model;
}

TEST(PillView, WhatIsShownFollowsThePhaseAndTheDock)
{
    const QRectF bottom(0, 0, 600, 100);
    const QRectF side(0, 0, 380, 320);
    PillModel idle;
    PillLayout layout = layoutPill(idle, bottom);
    EXPECT_EQ(layout.shape.size(), QSizeF(40, 7)) << "the handle";
    EXPECT_TRUE(layout.start.isEmpty());
    idle.dock = PillDock::left;
    EXPECT_EQ(layoutPill(idle, side).shape.size(), QSizeF(7, 40));
    idle.hovering = true;
    EXPECT_FALSE(layoutPill(idle, side).start.isEmpty());
    EXPECT_TRUE(layoutPill(idle, side).bubble.isEmpty()) << "an empty hint shows no bubble";
    idle.hint = "Hold fn to talk";
    layout = layoutPill(idle, side);
    EXPECT_GT(layout.bubble.left(), layout.shape.right()) << "docked left, the bubble is right";

    EXPECT_TRUE(layoutPill(recordingAt(PillDock::bottom, 0), bottom).badge.isEmpty());
    const PillLayout counted = layoutPill(recordingAt(PillDock::bottom, 1, "Clicked"), bottom);
    EXPECT_FALSE(counted.badge.isEmpty());
    EXPECT_LT(counted.bubble.bottom(), counted.shape.top()) << "at the bottom, above the pill";
    EXPECT_GT(counted.shape.width(),
              layoutPill(recordingAt(PillDock::bottom, 0), bottom).shape.width());
    const PillLayout right = layoutPill(recordingAt(PillDock::right, 2, "Clicked"), side);
    EXPECT_LT(right.bubble.right(), right.shape.left()) << "docked right, the bubble is left";
    EXPECT_EQ(right.shape.width(), 34);
    EXPECT_LE(right.shape.height(), 270);

    // Every part stays inside the panel and the shape that takes the clicks.
    for (const PillLayout& each : {counted, right})
        for (const QRectF& part : {each.cancel, each.stop, each.badge})
            EXPECT_TRUE(each.shape.contains(part));
}

TEST(PillView, ANoticeButtonOnlyWithAnAction)
{
    PillModel notice;
    notice.phase = PillPhase::notice("Learned “GLM”");
    EXPECT_TRUE(layoutPill(notice, QRectF(0, 0, 600, 100)).action.isEmpty());
    notice.noticeAction = "Undo";
    const PillLayout layout = layoutPill(notice, QRectF(0, 0, 600, 100));
    EXPECT_TRUE(layout.shape.contains(layout.action));
    notice.dock = PillDock::right;
    const PillLayout side = layoutPill(notice, QRectF(0, 0, 380, 320));
    EXPECT_TRUE(side.bubble.contains(side.action));
}

TEST(PillView, TheBadgePulsesUpToOneTwentyEightAndSettles)
{
    EXPECT_DOUBLE_EQ(badgePulseScale(0), 1);
    EXPECT_NEAR(badgePulseScale(0.09), 1.28, 1e-9);
    EXPECT_DOUBLE_EQ(badgePulseScale(0.5), 1);
    for (double t = 0; t < 0.6; t += 0.01)
        ASSERT_LE(badgePulseScale(t), 1.28 + 1e-9);
}

// The drawn rows of a rendered pill: the first and last row with any visible pixel, and how many
// pixels are visible.
struct Drawn
{
    int top = -1;
    int bottom = -1;
    int pixels = 0;
};

Drawn drawnPill(const PillModel& model, const PillMotion& motion)
{
    QImage image(600, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPill(painter, model, QRectF(0, 0, 600, 100), motion);
    painter.end();
    Drawn drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 8) {
                ++drawn.pixels;
                drawn.top = drawn.top < 0 ? y : drawn.top;
                drawn.bottom = y;
            }
    return drawn;
}

// A new phase fades in while growing from 0.85 about the pill's bottom edge, and is at rest
// after 0.32 s.
TEST(PillView, ANewPhaseComesInFadingAndGrowingFromItsBottomEdge)
{
    EXPECT_DOUBLE_EQ(phaseEntrance(0).opacity, 0);
    EXPECT_DOUBLE_EQ(phaseEntrance(0).scale, 0.85);
    EXPECT_DOUBLE_EQ(phaseEntrance(kPhaseEntrance).opacity, 1);
    EXPECT_DOUBLE_EQ(phaseEntrance(kPhaseEntrance).scale, 1);
    for (double age = 0.02; age < kPhaseEntrance; age += 0.05) {
        SCOPED_TRACE(age);
        EXPECT_GT(phaseEntrance(age).opacity, phaseEntrance(age - 0.02).opacity);
        EXPECT_GT(phaseEntrance(age).scale, phaseEntrance(age - 0.02).scale);
    }

    PillModel model;
    model.phase = PillPhase::recording();
    const Drawn atRest = drawnPill(model, {});
    const Drawn starting = drawnPill(model, {.phaseAge = 0.0});
    const Drawn coming = drawnPill(model, {.phaseAge = 0.06});
    ASSERT_GT(atRest.pixels, 0);
    EXPECT_EQ(starting.pixels, 0) << "a phase that has just begun is not drawn yet";
    EXPECT_GT(coming.pixels, 0);
    EXPECT_LT(coming.pixels, atRest.pixels);
    EXPECT_GT(coming.top, atRest.top) << "smaller than at rest";
    EXPECT_NEAR(coming.bottom, atRest.bottom, 2) << "anchored at the bottom edge";
}

} // namespace
} // namespace quillon::pill
