#include "pill/PillView.h"
#include "diagnostics/interface/CapturePreview.h"
#include "diagnostics/interface/PillPreview.h"
#include "pill/PillDocking.h"
#include "pill/PillMarks.h"
#include "pill/SnapOverlay.h"
#include "ui/looks/KeyText.h"
#include "ui/resultcard/ResultCardView.h"

#include "core/Files.h"
#include "core/VirtualTime.h"
#include "input/Shortcuts.h"
#include "services/L.h"
#include "tests/support/SpecialFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <vector>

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

TEST(Previews, AnOutputPathHoldingAFifoOrADeviceIsRefusedNotWaitedOn)
{
    const std::pair<const char*, std::function<int(const QString&)>> previews[] = {
        {"--capture-preview", [](const QString& path) { return runCapturePreview(path); }},
        {"--pill-preview", [](const QString& path) { return runPillPreview(path, std::nullopt); }},
    };
    for (const auto& [name, run] : previews) {
        SCOPED_TRACE(name);
        for (const testing::SpecialFile special : testing::kSpecialFiles) {
            SCOPED_TRACE(testing::specialFileName(special));
            QTemporaryDir folder;
            const QString path = QDir(folder.path()).filePath("preview.png");
            testing::placeSpecialFile(path, special);
            EXPECT_EQ(run(path), 1);
            // Left as it was, not replaced by an image.
            const QFileInfo left(path);
            EXPECT_TRUE(special == testing::SpecialFile::Fifo ? !left.isFile() && left.exists()
                                                              : left.isSymLink());
        }
    }
}

void sendMouse(PillView& view, QEvent::Type type, QPointF at)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, at, Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

// A button acts on its release, so a press that turns into a drag, or that leaves the button
// before its release, never acts.
TEST(PillView, APressActsOnlyWhenReleasedOnItsButtonWithoutADrag)
{
    enum class Release { onButton, offButton };
    struct Case
    {
        const char* name;
        std::vector<QPointF> movesBy; // from the press point
        Release release;
        int records;
        bool dragged;
    };
    const Case cases[] = {
        {"a click", {}, Release::onButton, 1, false},
        {"a jitter below the drag distance", {{2, 1}}, Release::onButton, 1, false},
        {"a press that becomes a drag", {{40, 0}}, Release::offButton, 0, true},
        {"a drag that comes back onto the button", {{40, 0}, {0, 0}}, Release::onButton, 0, true},
        {"a release off the button", {}, Release::offButton, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PillModel model;
        int records = 0, drags = 0, dragEnds = 0;
        model.onRecord = [&] { ++records; };
        model.onDragChanged = [&] { ++drags; };
        model.onDragEnded = [&] { ++dragEnds; };
        model.phase = PillPhase::idle();
        model.hovering = true;
        PillView view(model);
        view.resize(600, 100);
        const QRectF start = view.currentLayout().start;
        sendMouse(view, QEvent::MouseButtonPress, start.center());
        EXPECT_EQ(records, 0);
        for (const QPointF by : c.movesBy)
            sendMouse(view, QEvent::MouseMove, start.center() + by);
        const QPointF offButton(start.right() + 50, start.center().y());
        sendMouse(view, QEvent::MouseButtonRelease,
                  c.release == Release::onButton ? start.center() : offButton);
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(drags > 0, c.dragged);
        EXPECT_EQ(dragEnds, c.dragged ? 1 : 0);
    }
}

// The hovered pill starts a recording wherever the window takes the click: anywhere in its hit
// rectangle, beside and below its drawn capsule too.
TEST(PillView, StartTakesEveryClickOfTheHoveredPill)
{
    for (const PillDock dock : {PillDock::bottom, PillDock::left, PillDock::right}) {
        SCOPED_TRACE(int(dock));
        PillModel model;
        int records = 0;
        model.onRecord = [&] { ++records; };
        model.phase = PillPhase::idle();
        model.hovering = true;
        model.dock = dock;
        PillView view(model);
        const QSizeF panel = panelSize(dock);
        view.resize(panel.toSize());
        const QRectF hit = hitRect({.phase = PillPhase::Kind::idle, .hovering = true, .dock = dock},
                                   QRectF(QPointF(0, 0), panel));
        const QRectF drawn = view.currentLayout().shape;
        const QPointF corner = hit.bottomLeft() + QPointF(1, -1);
        ASSERT_FALSE(drawn.contains(corner)) << "the corner lies off the drawn capsule";
        sendMouse(view, QEvent::MouseButtonPress, corner);
        sendMouse(view, QEvent::MouseButtonRelease, corner);
        EXPECT_EQ(records, 1);
    }
}

const QRectF kCapPanel(0, 0, 600, 100);

// The pixels in the area that show a dark key cap's face, with the pill painted in its panel.
int capFacePixels(const PillModel& model, const QRect& area)
{
    const QColor capFace(0x34343A);
    QImage image(kCapPanel.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPill(painter, model, kCapPanel);
    painter.end();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y).rgb() == capFace.rgb() ? 1 : 0;
    return count;
}

// The hint above the hovered pill names the talk key: the name is drawn as a dark key cap, and
// the bubble is wider by the room the cap takes.
TEST(PillView, AHintThatNamesTheTalkKeyDrawsItAsAKeyCap)
{
    auto capPixels = [&](const QString& hint, double* bubbleWidth) {
        PillModel model;
        model.phase = PillPhase::idle();
        model.hovering = true;
        model.hint = hint;
        const PillLayout layout = layoutPill(model, kCapPanel);
        *bubbleWidth = layout.bubble.width();
        return capFacePixels(model, layout.bubble.toAlignedRect());
    };
    const QString key = input::shortcuts().talk().displayText();
    double withKey = 0, plain = 0;
    EXPECT_GT(capPixels(L("pill.hint.fn", {key}), &withKey), 20);
    EXPECT_EQ(capPixels(L("pill.hint.fn", {QStringLiteral("nothing")}), &plain), 0);
    const QFont hintFont = [] {
        QFont f;
        f.setPixelSize(12);
        f.setWeight(QFont::Medium);
        return f;
    }();
    const QFontMetricsF metrics(hintFont);
    EXPECT_NEAR(withKey - plain,
                metrics.horizontalAdvance(key) - metrics.horizontalAdvance("nothing") +
                    ui::keytext::keyCapWidth(key, {key}, 13),
                0.5);
}

// A notice long enough to wrap draws the key it names as a cap too, not as its name in text.
TEST(PillView, AWrappedNoticeThatNamesTheTalkKeyDrawsItAsAKeyCap)
{
    auto capPixels = [&](const QString& key) {
        PillModel model;
        model.phase = PillPhase::notice(
            QStringLiteral("Nothing was heard. Hold %1 while you speak, then let go of %1 to "
                           "paste what you said into the field you were typing in.")
                .arg(key));
        model.noticeWrap = true;
        return capFacePixels(model, kCapPanel.toAlignedRect());
    };
    EXPECT_GT(capPixels(input::shortcuts().talk().displayText()), 40);
    EXPECT_EQ(capPixels(QStringLiteral("nothing")), 0);
}

// A wrapped notice shows at most two lines in its box at the bottom and three in its bubble at a
// side, whatever it says: the box is as high as those lines, and nothing of the text is drawn
// outside it.
TEST(PillView, AWrappedNoticeKeepsToItsMostLinesInsideItsBox)
{
    const auto numbered = [](int count, const QString& word) {
        QStringList lines;
        for (int line = 1; line <= count; ++line)
            lines.append(QStringLiteral("%1 %2 of the notice.").arg(word).arg(line));
        return lines.join(u'\n');
    };
    const QString key = input::shortcuts().talk().displayText();
    struct Case
    {
        const char* label;
        PillDock dock;
        QString text;
        int shownLines;
    };
    const Case cases[] = {
        {"six lines at the bottom: two", PillDock::bottom, numbered(6, "Line"), 2},
        {"two lines at the bottom: both", PillDock::bottom, numbered(2, "Line"), 2},
        {"one line at the bottom: one", PillDock::bottom, numbered(1, "Line"), 1},
        {"twelve lines with key caps at the bottom: two", PillDock::bottom, numbered(12, key), 2},
        {"six lines at a side: three", PillDock::left, numbered(6, "Line"), 3},
        {"twelve lines with key caps at a side: three", PillDock::right, numbered(12, key), 3},
        {"two lines at a side: both", PillDock::left, numbered(2, "Line"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PillModel model;
        model.phase = PillPhase::notice(c.text);
        model.noticeWrap = true;
        model.dock = c.dock;
        const bool bottom = c.dock == PillDock::bottom;
        const QRectF panel(QPointF(0, 0), QSizeF(bottom ? 600 : 380, 240));
        const PillLayout layout = layoutPill(model, panel);
        const QRectF box = bottom ? layout.shape : layout.bubble;
        // The text's font, and the box's room above and below it.
        QFont text;
        text.setPixelSize(bottom ? 13 : 12);
        text.setWeight(QFont::Medium);
        const double lines = c.shownLines * QFontMetricsF(text).lineSpacing();
        EXPECT_NEAR(box.height(), std::max(34.0, lines + (bottom ? 16 : 14)), 1.0);

        QImage image(panel.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintPill(painter, model, panel);
        painter.end();
        const QRect inside = box.toAlignedRect();
        // At a side the notice's icon stands in the pill beside the bubble.
        const QRect pill = layout.shape.toAlignedRect();
        int textOutside = 0;
        int lowestText = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The text is white on the black box; the box's border is faint.
                if (pixel.alpha() < 128 || pixel.lightness() < 160)
                    continue;
                if (inside.contains(x, y))
                    lowestText = std::max(lowestText, y);
                else if (!pill.contains(x, y))
                    ++textOutside;
            }
        }
        EXPECT_EQ(textOutside, 0) << "text drawn outside its box";
        // The last line shown reaches into the lowest line's room.
        EXPECT_GT(lowestText, box.bottom() - (box.height() - lines) / 2 - lines / c.shownLines);
    }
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
    auto click = [&](const QRectF& where) {
        sendMouse(view, QEvent::MouseButtonPress, where.center());
        sendMouse(view, QEvent::MouseButtonRelease, where.center());
    };
    model.phase = PillPhase::recording();
    click(view.currentLayout().stop);
    click(view.currentLayout().cancel);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(cancels, 1);
    model.suppressTap = true;
    click(view.currentLayout().stop);
    EXPECT_EQ(stops, 1);
    model.suppressTap = false;
    model.phase = PillPhase::idle();
    model.hovering = true;
    click(view.currentLayout().start);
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

QImage renderedPill(const PillModel& model, const PillMotion& motion)
{
    QImage image(600, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPill(painter, model, QRectF(0, 0, 600, 100), motion);
    painter.end();
    return image;
}

Drawn drawnIn(const QImage& image, const QRect& region)
{
    Drawn drawn;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 8) {
                ++drawn.pixels;
                drawn.top = drawn.top < 0 ? y : drawn.top;
                drawn.bottom = y;
            }
    return drawn;
}

Drawn drawnPill(const PillModel& model, const PillMotion& motion)
{
    const QImage image = renderedPill(model, motion);
    return drawnIn(image, image.rect());
}

// A new phase fades in while growing from 0.85 about the pill's bottom edge, under a spring of
// response 0.32 s and damping 0.86: it passes its size by a hair near 0.32 s and rests by 0.45 s.
TEST(PillView, ANewPhaseComesInFadingAndGrowingFromItsBottomEdge)
{
    EXPECT_DOUBLE_EQ(phaseEntrance(0).opacity, 0);
    EXPECT_DOUBLE_EQ(phaseEntrance(0).scale, 0.85);
    // The spring's way, worked out by hand from its response and damping.
    EXPECT_NEAR(phaseEntrance(0.05).opacity, 0.275, 0.005);
    EXPECT_NEAR(phaseEntrance(0.1).opacity, 0.638, 0.005);
    EXPECT_NEAR(phaseEntrance(0.1).scale, 0.946, 0.001);
    EXPECT_NEAR(phaseEntrance(0.16).opacity, 0.889, 0.005);
    for (double age = 0.02; age < 0.3; age += 0.02) {
        SCOPED_TRACE(age);
        EXPECT_GT(phaseEntrance(age).opacity, phaseEntrance(age - 0.02).opacity);
        EXPECT_GT(phaseEntrance(age).scale, phaseEntrance(age - 0.02).scale);
    }
    EXPECT_DOUBLE_EQ(phaseEntrance(0.32).opacity, 1) << "the opacity stops at full";
    EXPECT_GT(phaseEntrance(0.32).scale, 1.0005) << "still swinging past its size";
    EXPECT_NEAR(phaseEntranceSettle(), 0.45, 0.005);
    EXPECT_DOUBLE_EQ(phaseEntrance(phaseEntranceSettle()).opacity, 1);
    EXPECT_DOUBLE_EQ(phaseEntrance(phaseEntranceSettle()).scale, 1);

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

// The light drawn in a region: white marks on the dark capsule, weighted by their coverage.
struct Light
{
    double sum = 0;
    int left = -1;
    int right = -1;
};

Light lightIn(const QImage& image, const QRect& region)
{
    Light light;
    for (int x = region.left(); x <= region.right(); ++x)
        for (int y = region.top(); y <= region.bottom(); ++y) {
            const QRgb pixel = image.pixel(x, y);
            const double value = qGray(pixel) * qAlpha(pixel) / 255.0;
            if (value < 30)
                continue;
            light.sum += value;
            light.left = light.left < 0 ? x : light.left;
            light.right = x;
        }
    return light;
}

// The middle row of what is drawn in a region, each pixel weighted by its coverage: it moves with
// the drawing whatever its opacity.
double middleRow(const QImage& image, const QRect& region)
{
    double weight = 0;
    double rows = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            weight += qAlpha(image.pixel(x, y));
            rows += y * qAlpha(image.pixel(x, y));
        }
    return weight > 0 ? rows / weight : -1;
}

// The motion of the pieces `age` seconds after the model changed from `before` to `after`.
PillMotion piecesAt(const PillModel& before, const PillModel& after, double age, bool reduceMotion)
{
    const QRectF panel(0, 0, 600, 100);
    PillTransitions pieces;
    pieces.follow(before, !layoutPill(before, panel).bubbleText.isEmpty(), 0, reduceMotion);
    pieces.follow(after, !layoutPill(after, panel).bubbleText.isEmpty(), 0, reduceMotion);
    return {.seconds = age, .reduceMotion = reduceMotion, .pieces = pieces.frame(age)};
}

// Drawn halfway in, the caption stands 2 points lower than at rest and fainter; with reduced
// motion it stands in its place, only fainter.
TEST(PillView, TheCaptionIsDrawnSlidingUpAsItComesIn)
{
    const PillModel without = recordingAt(PillDock::bottom, 0);
    const PillModel with = recordingAt(PillDock::bottom, 0, "Click “Send”");
    const QRect above(0, 0, 600, int(layoutPill(with, QRectF(0, 0, 600, 100)).shape.top()) - 1);
    const QImage atRest = renderedPill(with, {});
    ASSERT_GT(drawnIn(atRest, above).pixels, 0);
    const double rowAtRest = middleRow(atRest, above);
    const double lightAtRest = lightIn(atRest, above).sum;
    EXPECT_EQ(drawnIn(renderedPill(with, piecesAt(without, with, 0, false)), above).pixels, 0)
        << "not drawn at the start";

    const QImage sliding = renderedPill(with, piecesAt(without, with, 0.1, false));
    EXPECT_NEAR(middleRow(sliding, above), rowAtRest + 2, 0.05);
    EXPECT_LT(lightIn(sliding, above).sum, 0.7 * lightAtRest);
    const QImage fading = renderedPill(with, piecesAt(without, with, 0.1, true));
    EXPECT_NEAR(middleRow(fading, above), rowAtRest, 0.05);
    EXPECT_LT(lightIn(fading, above).sum, 0.7 * lightAtRest);

    // On its way out the bubble is still drawn from the caption it had.
    const QImage leaving = renderedPill(without, piecesAt(with, without, 0.1, false));
    EXPECT_NEAR(middleRow(leaving, above), rowAtRest + 2, 0.05);
}

// The badge grows from 0.4 of its width as it comes in, or keeps its width and only fades.
TEST(PillView, TheBadgeIsDrawnGrowingOrFading)
{
    const PillModel none = recordingAt(PillDock::bottom, 0);
    const PillModel one = recordingAt(PillDock::bottom, 1);
    const QRect badge = layoutPill(one, QRectF(0, 0, 600, 100)).badge.toAlignedRect();
    const Light atRest = lightIn(renderedPill(one, {}), badge);
    ASSERT_GT(atRest.sum, 0);
    EXPECT_EQ(lightIn(renderedPill(one, piecesAt(none, one, 0, false)), badge).sum, 0);

    const Light growing = lightIn(renderedPill(one, piecesAt(none, one, 0.06, false)), badge);
    EXPECT_GT(growing.sum, 0);
    EXPECT_LT(growing.right - growing.left, atRest.right - atRest.left);
    const Light fading = lightIn(renderedPill(one, piecesAt(none, one, 0.075, true)), badge);
    EXPECT_EQ(fading.right - fading.left, atRest.right - atRest.left);
    EXPECT_LT(fading.sum, 0.8 * atRest.sum);
}

// While the count rolls it is drawn between the two numbers; settled, exactly as the new one.
TEST(PillView, TheRollingCountEndsDrawnAsTheNewNumber)
{
    PillModel before = recordingAt(PillDock::bottom, 1);
    PillModel after = recordingAt(PillDock::bottom, 2);
    // The same moment of the breathing dot in every image.
    auto atRest = [&](double seconds) { return renderedPill(after, {.seconds = seconds}); };
    EXPECT_NE(renderedPill(after, piecesAt(before, after, 0.05, false)), atRest(0.05));
    const double settled = capturesAnimation(false).settleTime() + 1e-6;
    EXPECT_EQ(renderedPill(after, piecesAt(before, after, settled, false)), atRest(settled));
    EXPECT_EQ(renderedPill(after, piecesAt(before, after, 0.05, true)), atRest(0.05))
        << "with reduced motion the digits change at once";
}

// The view follows its model on the clock the window's tick gives it.
TEST(PillView, TheTickMovesTheCaptionIn)
{
    PillModel model = recordingAt(PillDock::bottom, 0);
    PillView view(model);
    view.resize(600, 100);
    auto drawn = [&] {
        QImage image(600, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    view.animate(1, false);
    model.captureCaption = "Click “Send”";
    // The tick that first sees the caption starts its way in.
    view.animate(2, false);
    view.animate(2.1, false);
    const QRect above(0, 0, 600, int(view.currentLayout().shape.top()) - 1);
    const double halfway = middleRow(drawn(), above);
    view.animate(3, false);
    EXPECT_NEAR(halfway, middleRow(drawn(), above) + 2, 0.05);
}

// Drawn half way to a louder level, the middle bar is shorter than at rest and longer than before.
TEST(PillView, TheBarsAreDrawnOnTheirWayToTheNewLevel)
{
    const PillModel quiet = recordingAt(PillDock::bottom, 0);
    PillModel loud = quiet;
    loud.levels = std::vector<double>(kLevelCount, 1.0);
    const PillLayout layout = layoutPill(loud, QRectF(0, 0, 600, 100));
    // The column of the middle bar: after the cancel button, the dot and seven bars and gaps.
    const int x = int(layout.cancel.right() + 10 + kDotSize + 10 +
                      7 * (kBarThickness + kBarSpacing) + kBarThickness / 2);
    auto barHeight = [&](const PillModel& model, const PillMotion& motion) {
        const QImage image = renderedPill(model, motion);
        int light = 0;
        for (int y = int(layout.shape.top()); y < int(layout.shape.bottom()); ++y)
            light += qGray(image.pixel(x, y)) > 128 ? 1 : 0;
        return light;
    };
    const int before = barHeight(quiet, {});
    const int atRest = barHeight(loud, {});
    const int halfway = barHeight(loud, piecesAt(quiet, loud, 0.05, false));
    EXPECT_GE(atRest - before, 15) << "a level of 1 makes the middle bar 20 points long";
    EXPECT_GT(halfway, before);
    EXPECT_LT(halfway, atRest);
}

// Each control names itself in a tooltip; the start button only beside a side pill.
TEST(PillView, TheControlsCarryTheirTooltips)
{
    struct Case
    {
        const char* name;
        PillModel model;
        QRectF PillLayout::*control;
        std::optional<QString> key;
    };
    PillModel hoveredBottom;
    hoveredBottom.hovering = true;
    PillModel hoveredSide = hoveredBottom;
    hoveredSide.dock = PillDock::right;
    const std::vector<Case> cases = {
        {"start, bottom", hoveredBottom, &PillLayout::start, std::nullopt},
        {"start, side", hoveredSide, &PillLayout::start, "pill.start"},
        {"cancel", recordingAt(PillDock::bottom, 1), &PillLayout::cancel, "pill.cancel"},
        {"stop", recordingAt(PillDock::left, 1), &PillLayout::stop, "pill.stop"},
        {"badge", recordingAt(PillDock::bottom, 1), &PillLayout::badge, "capture.help"},
        {"badge, side", recordingAt(PillDock::right, 3), &PillLayout::badge, "capture.help"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QRectF panel =
            each.model.dock == PillDock::bottom ? QRectF(0, 0, 600, 100) : QRectF(0, 0, 380, 320);
        const PillLayout layout = layoutPill(each.model, panel);
        const QRectF control = layout.*each.control;
        ASSERT_FALSE(control.isEmpty());
        EXPECT_EQ(tooltipKey(each.model, layout, control.center()), each.key);
    }
    const PillModel recording = recordingAt(PillDock::bottom, 1);
    const PillLayout layout = layoutPill(recording, QRectF(0, 0, 600, 100));
    EXPECT_EQ(tooltipKey(recording, layout, layout.shape.center()), std::nullopt)
        << "the waveform has none";
}

// While a processing pill comes in, the wider recording pill before it is still drawn, fading.
TEST(PillView, ThePillBeforeFadesOutAsTheNewPhaseComesIn)
{
    const PillModel recording = recordingAt(PillDock::bottom, 0);
    PillModel processing;
    processing.phase = PillPhase::processing("Saving");
    const QPoint stop =
        layoutPill(recording, QRectF(0, 0, 600, 100)).stop.center().toPoint() + QPoint(0, -8);
    ASSERT_FALSE(layoutPill(processing, QRectF(0, 0, 600, 100)).shape.contains(stop));
    PillMotion changing = piecesAt(recording, processing, 0.1, false);
    changing.phaseAge = 0.1;
    const int atRest = qAlpha(renderedPill(recording, {}).pixel(stop));
    const int fading = qAlpha(renderedPill(processing, changing).pixel(stop));
    EXPECT_GT(fading, 10);
    EXPECT_LT(fading, atRest);
    EXPECT_EQ(qAlpha(renderedPill(processing, {}).pixel(stop)), 0);
}

// The round buttons brighten from 0.12 to 0.22 white as the hovering comes, along its spring.
TEST(PillView, TheRoundButtonsBrightenUnderTheHovering)
{
    const PillModel still = recordingAt(PillDock::bottom, 0);
    PillModel hovered = still;
    hovered.hovering = true;
    const QPoint fill =
        layoutPill(still, QRectF(0, 0, 600, 100)).cancel.center().toPoint() + QPoint(0, 7);
    const int dim = qGray(renderedPill(still, {}).pixel(fill));
    const int bright = qGray(renderedPill(hovered, {}).pixel(fill));
    ASSERT_GT(bright, dim + 10);
    EXPECT_EQ(qGray(renderedPill(hovered, piecesAt(still, hovered, 0, false)).pixel(fill)), dim);
    const int coming =
        qGray(renderedPill(hovered, piecesAt(still, hovered, 0.05, false)).pixel(fill));
    EXPECT_GT(coming, dim);
    EXPECT_LT(coming, bright);
    const double settled = hoverAnimation().settleTime();
    EXPECT_EQ(qGray(renderedPill(hovered, piecesAt(still, hovered, settled, false)).pixel(fill)),
              bright);
}

// The handle gives way to the start button by cross-fading under the hovering, and back.
TEST(PillView, TheHandleAndTheStartButtonCrossFadeUnderTheHovering)
{
    PillModel handle;
    PillModel start;
    start.hovering = true;
    const QRectF panel(0, 0, 600, 100);
    const QPoint dot = layoutPill(start, panel).shape.topLeft().toPoint() +
                       QPoint(15 + 4, int(layoutPill(start, panel).shape.height() / 2));
    auto redness = [&](const PillModel& model, const PillMotion& motion) {
        const QRgb pixel = renderedPill(model, motion).pixel(dot);
        return qRed(pixel) - qGreen(pixel);
    };
    const int red = redness(start, {});
    ASSERT_GT(red, 100);
    EXPECT_LE(redness(handle, {}), 0);
    EXPECT_LE(redness(start, piecesAt(handle, start, 0, false)), 0) << "not there yet";
    const int coming = redness(start, piecesAt(handle, start, 0.05, false));
    EXPECT_GT(coming, 10);
    EXPECT_LT(coming, red - 10);
    const int going = redness(handle, piecesAt(start, handle, 0.05, false));
    EXPECT_GT(going, 10) << "the start button still fading out";
    EXPECT_LT(going, red - 10);
    const double settled = hoverAnimation().settleTime();
    EXPECT_EQ(renderedPill(start, piecesAt(handle, start, settled, false)),
              renderedPill(start, {}));
}

// A new processing text changes the shown pill in place; a new phase comes in from nothing.
TEST(PillView, ANewTextOfTheSamePhaseIsNoNewEntrance)
{
    for (const bool sameCase : {true, false}) {
        SCOPED_TRACE(sameCase);
        PillModel model;
        if (sameCase)
            model.phase = PillPhase::processing("Saving");
        PillView view(model);
        view.resize(600, 100);
        view.animate(0, false);
        view.animate(1, false);
        model.phase = PillPhase::processing("Polishing the text");
        view.animate(1.01, false);
        QImage image(600, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const QRectF shape = view.currentLayout().shape;
        const QPoint inside = QPointF(shape.left() + 4, shape.center().y()).toPoint();
        if (sameCase)
            EXPECT_GT(qAlpha(image.pixel(inside)), 0.8 * 255);
        else
            EXPECT_LT(qAlpha(image.pixel(inside)), 0.1 * 255);
    }
}

// A moved highlight crosses over in 0.15 s of the clock; a drag's first highlight shows at once.
TEST(SnapOverlay, AMovedHighlightCrossesOverAlongItsCurve)
{
    VirtualTime time;
    SnapOverlay overlay;
    const QRectF frame(0, 0, 800, 600);
    overlay.show(frame, PillDock::left);
    EXPECT_FALSE(overlay.change()) << "the first highlight of a drag";
    overlay.show(frame, PillDock::bottom);
    ASSERT_TRUE(overlay.change());
    EXPECT_EQ(overlay.change()->from, PillDock::left);
    EXPECT_EQ(overlay.change()->progress, 0);
    time.advance(kSnapHighlightSeconds / 2);
    ASSERT_TRUE(overlay.change());
    EXPECT_NEAR(overlay.change()->progress, 0.75, 1e-9);
    time.advance(kSnapHighlightSeconds / 2 + 0.01);
    EXPECT_FALSE(overlay.change());
    overlay.hide();
    overlay.show(frame, PillDock::right);
    EXPECT_FALSE(overlay.change()) << "the first highlight of the next drag";
}

// Drawn half way, the target the highlight leaves is filled between its two styles.
TEST(SnapOverlay, ATargetHalfWayIsFilledBetweenItsStyles)
{
    const QSizeF area(800, 600);
    const QPoint bottomTarget = layoutSnap(area, PillDock::left).bottom.center().toPoint();
    auto fillAt = [&](std::optional<SnapChange> change) {
        QImage image(area.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintSnap(painter, area, PillDock::left, change);
        painter.end();
        return qAlpha(image.pixel(bottomTarget));
    };
    const int plain = fillAt(std::nullopt);
    const int highlighted = fillAt(SnapChange{PillDock::bottom, 0});
    EXPECT_NEAR(plain, 0.12 * 255, 2);
    EXPECT_NEAR(highlighted, 0.35 * 255, 2);
    EXPECT_NEAR(fillAt(SnapChange{PillDock::bottom, 0.5}), (plain + highlighted) / 2.0, 2);
}

} // namespace
} // namespace quillon::pill
