// The step illustrations: the greetings evenly round their ellipse, the mini pill's bars as the
// clock moves them, and the switch and the dialog following their grants.
#include "onboarding/StepIllustrations.h"

#include "onboarding/MeterVisual.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/ReducedMotion.h"

#include "services/L.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

constexpr double pi = std::numbers::pi;

// The regions of the image in the colour, each as its bounding box (4-connected).
QList<QRect> regionsOf(const QImage& image, QColor colour)
{
    const auto matches = [&](int x, int y) {
        const QColor pixel = image.pixelColor(x, y);
        return std::abs(pixel.red() - colour.red()) < 12 &&
               std::abs(pixel.green() - colour.green()) < 12 &&
               std::abs(pixel.blue() - colour.blue()) < 12;
    };
    QList<QRect> regions;
    std::vector<bool> seen(std::size_t(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[std::size_t(y * image.width() + x)] || !matches(x, y))
                continue;
            QRect box(x, y, 1, 1);
            std::vector<QPoint> open{{x, y}};
            seen[std::size_t(y * image.width() + x)] = true;
            while (!open.empty()) {
                const QPoint p = open.back();
                open.pop_back();
                box |= QRect(p, QSize(1, 1));
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + step;
                    if (!image.rect().contains(q) || seen[std::size_t(q.y() * image.width() + q.x())] ||
                        !matches(q.x(), q.y()))
                        continue;
                    seen[std::size_t(q.y() * image.width() + q.x())] = true;
                    open.push_back(q);
                }
            }
            regions.append(box);
        }
    }
    return regions;
}

// A Linux desktop has one accessibility switch for the whole session and none per application:
// the picture shows that one switch, at the trailing end of its row in either direction, its
// knob at the trailing end of the track once on.
TEST(StepIllustrations, TheAccessibilityPictureShowsTheDesktopsOneSwitch)
{
    LocalisationHooks localisation;
    const QColor switchBlue(0x0A, 0x84, 0xFF);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        SwitchVisual on(true, true);
        on.setLayoutDirection(direction);
        const QImage image = on.grab().toImage();
        // A track, whole but for the slivers its knob leaves at the end.
        QList<QRect> tracks = regionsOf(image, switchBlue);
        tracks.removeIf([](const QRect& region) { return region.height() < 16; });
        ASSERT_EQ(tracks.size(), 1) << "one switch";
        const QRect track = tracks.first();
        EXPECT_NEAR(track.width(), 34, 8) << "the knob hides a few of its pixels";
        EXPECT_NEAR(track.height(), 20, 2);
        const bool trailingRight = direction == Qt::LeftToRight;
        EXPECT_EQ(track.center().x() > image.width() / 2, trailingRight) << "at the row's end";
        // The white knob's centre, on the track's middle line.
        int knobLeft = track.right();
        int knobRight = track.left();
        for (int x = track.left(); x <= track.right(); ++x) {
            if (image.pixelColor(x, track.center().y()) == QColor(Qt::white)) {
                knobLeft = std::min(knobLeft, x);
                knobRight = std::max(knobRight, x);
            }
        }
        ASSERT_LE(knobLeft, knobRight) << "the knob shows";
        EXPECT_EQ((knobLeft + knobRight) / 2 > track.center().x(), trailingRight)
            << "on is at the trailing end";
        SwitchVisual off(false, false);
        off.setLayoutDirection(direction);
        EXPECT_TRUE(regionsOf(off.grab().toImage(), switchBlue).isEmpty()) << "off is not blue";
    }
}

TEST(StepIllustrations, TheGreetingsCircleTheGlobeFortyFiveDegreesApart)
{
    const QStringList& words = illustration::greetings();
    ASSERT_EQ(words.size(), 8);
    EXPECT_EQ(words.first(), "Hello");
    EXPECT_EQ(words[3], "Hola");
    // At an angle of a whole turn, Hello is 112 points right of the centre and Hola at 3π/4.
    const double turn = 2 * pi / 0.35;
    const QPointF hello = illustration::greetingOffset(0, 8, turn);
    EXPECT_NEAR(hello.x(), 112, 1e-9);
    EXPECT_NEAR(hello.y(), 0, 1e-9);
    const QPointF hola = illustration::greetingOffset(3, 8, turn);
    EXPECT_NEAR(hola.x(), 112 * std::cos(3 * pi / 4), 1e-9);
    EXPECT_NEAR(hola.y(), 92 * std::sin(3 * pi / 4), 1e-9);
}

TEST(StepIllustrations, TheMiniPillsBarsStayBetweenTwoPointFourAndTwelvePoints)
{
    for (double t = 0; t < 3; t += 0.01) {
        for (int i = 0; i <= 10; ++i) {
            EXPECT_GE(illustration::miniPillBar(i, t), 2.4 - 1e-9);
            EXPECT_LE(illustration::miniPillBar(i, t), 12 + 1e-9);
        }
    }
}

// A new microphone level eases in over a tenth of a second: half-way, the bars show part of it.
TEST(StepIllustrations, TheMetersBarsEaseIntoANewLevel)
{
    quillon::testing::VirtualAnimationClock clock;
    MeterVisual meter;
    meter.show();
    meter.setState(1, true);
    clock.step(std::chrono::milliseconds(0));
    clock.step(MeterVisual::kLevelEase / 2);
    EXPECT_GT(meter.shownLevel(), 0.3);
    EXPECT_LT(meter.shownLevel(), 0.95) << "still on its way";
    clock.step(MeterVisual::kLevelEase);
    EXPECT_DOUBLE_EQ(meter.shownLevel(), 1);
    EXPECT_DOUBLE_EQ(meter.level(), 1);
}

// The try step's check mark springs in from half size, unless the desktop asks for less motion:
// then it stands there whole at once.
TEST(StepIllustrations, TheSuccessMarkSpringsInUnlessMotionIsReduced)
{
    {
        quillon::testing::VirtualAnimationClock clock;
        SuccessVisual mark;
        mark.show();
        clock.step(std::chrono::milliseconds(0));
        clock.step(std::chrono::milliseconds(100));
        EXPECT_GT(mark.shown(), 0);
        EXPECT_LT(mark.shown(), 1) << "on its way";
    }
    quillon::testing::ReducedMotion reduced;
    SuccessVisual mark;
    mark.show();
    EXPECT_DOUBLE_EQ(mark.shown(), 1) << "whole at once";
}

TEST(StepIllustrations, TheSwitchAndTheDialogShowTheirGrants)
{
    LocalisationHooks localisation;
    LivePicture::previewTime() = 0.5;
    EXPECT_NE(SwitchVisual(true, true).grab().toImage(),
              SwitchVisual(false, false).grab().toImage());
    EXPECT_NE(DialogVisual(true).grab().toImage(), DialogVisual(false).grab().toImage());
    LivePicture::previewTime().reset();
}

} // namespace
