// The pieces of the practice pages: the wiggling pointer of the no-hold callout, whose trail and
// rest follow the 2 s cycle and whose preview time fixes every frame, the bars of a listening
// practice field, and the try page's press badge in virtual time.
#include "onboarding/ChatPieces.h"
#include "onboarding/DemoShot.h"
#include "onboarding/ListeningBars.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/PagePress.h"
#include "onboarding/TaskChip.h"
#include "onboarding/TryPageVisual.h"
#include "onboarding/WiggleDemo.h"

#include "core/VirtualTime.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "pointing/PointerColor.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/VirtualAnimationClock.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Reveal.h"

#include <QImage>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

// The chat's avatar carries its online dot on the bottom trailing corner, a point out of it; the
// send button is a 26-point disc, inked while there is something to send.
TEST(ChatPieces, TheAvatarsOnlineDotAndTheSendButtonsDisc)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        ChatAvatar avatar(QStringLiteral("Maya"));
        avatar.setLayoutDirection(direction);
        const QRectF disc = avatar.disc();
        const QRectF dot = avatar.dot();
        EXPECT_EQ(disc.size(), QSizeF(26, 26));
        EXPECT_EQ(dot.size(), QSizeF(8, 8));
        EXPECT_EQ(dot.bottom(), disc.bottom() + 1);
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(dot.right(), disc.right() + 1);
        else
            EXPECT_EQ(dot.left(), disc.left() - 1);
        const QImage drawn = avatar.grab().toImage();
        EXPECT_TRUE(quillon::testing::nearColour(drawn.pixelColor(dot.center().toPoint()),
                                                 palette::kGranted.in(avatar), 4));
        EXPECT_TRUE(quillon::testing::nearColour(
            drawn.pixelColor(int(dot.left()) + 4, int(dot.top())), palette::kCard.in(avatar), 41))
            << "ringed in the card's colour";
    }
    SendButton send;
    EXPECT_EQ(send.size(), QSize(26, 26));
    for (const bool enabled : {true, false}) {
        send.setEnabled(enabled);
        const QImage drawn = send.grab().toImage();
        EXPECT_TRUE(quillon::testing::nearColour(
            drawn.pixelColor(5, 13), (enabled ? palette::kInk : palette::kLine).in(send), 4));
        EXPECT_TRUE(
            quillon::testing::nearColour(drawn.pixelColor(13, 13), palette::kPaper.in(send), 61))
            << "the arrow";
    }
}

// The avatar shows the chat name's first character as a reader sees it, in every script: a
// consonant with its vowel sign, a letter beyond the basic plane.
TEST(ChatPieces, TheAvatarsInitialIsTheNamesFirstCharacterInEveryScript)
{
    const struct
    {
        const char* name;
        const char* initial;
    } cases[] = {{"Maya", "M"},           {"माया", "मा"}, {"小雅", "小"},
                 {"מאיה", "מ"},           {"𝒜lice", "𝒜"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChatAvatar(QString::fromUtf8(c.name)).initial(), QString::fromUtf8(c.initial));
    }
}

// A task chip in each state: the ring drawn as a ring, a done task's green disc with its white
// check, the current task's inked capsule, and the tasks to come at 0.55.
TEST(TaskChip, EachStateHasItsRingCapsuleAndOpacity)
{
    TaskChip chip(QStringLiteral("Point"));
    const QColor ink = palette::kInk.in(chip);
    const QColor card = palette::kCard.in(chip);
    const QColor green = palette::kGranted.in(chip);
    const struct
    {
        TaskChip::State state;
        QColor capsule;
        double opacity;
    } cases[] = {{TaskChip::State::done, card, 1},
                 {TaskChip::State::current, ink, 1},
                 {TaskChip::State::upcoming, card, 0.55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        chip.setState(c.state);
        chip.resize(chip.sizeHint());
        EXPECT_EQ(chip.height(), 24);
        const QImage drawn = chip.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // What lies behind: the corner, outside the capsule.
        const QColor behind = drawn.pixelColor(0, 0);
        const QColor capsule = ui::blend(behind, c.capsule, c.opacity);
        // Between the label's end and the capsule's rounded end.
        const QColor fill = drawn.pixelColor(chip.width() - 8, 12);
        EXPECT_TRUE(quillon::testing::nearColour(fill, capsule, 4)) << fill.name().toStdString();
        // The indicator, 14 across and 9 in from the leading end, left of its check.
        const QColor inside = drawn.pixelColor(11, 9);
        if (c.state == TaskChip::State::done) {
            EXPECT_TRUE(quillon::testing::nearColour(inside, green, 4)) << "a filled green disc";
            int white = 0;
            for (int y = 5; y < 19; ++y)
                for (int x = 9; x < 23; ++x)
                    white +=
                        quillon::testing::nearColour(drawn.pixelColor(x, y), Qt::white, 31) ? 1 : 0;
            EXPECT_GT(white, 4) << "its white check";
        } else {
            EXPECT_TRUE(quillon::testing::nearColour(inside, capsule, 4))
                << "a ring, the capsule inside it";
        }
    }
}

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
    LivePicture::previewTime() = 0.5;
    WiggleDemo demo;
    const QImage first = demo.grab().toImage();
    time.advance(0.37);
    EXPECT_EQ(demo.grab().toImage(), first);
    LivePicture::previewTime().reset();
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

namespace {

TEST(PagePress, APressShowsTheBadgeAndItHides3Point5SecondsAfterTheLastRelease)
{
    VirtualTime time;
    PagePress press;
    int changes = 0;
    press.onChange = [&changes] { ++changes; };
    EXPECT_FALSE(press.shown());
    press.pressed(PagePress::Where::outsidePage);
    press.released();
    EXPECT_FALSE(press.shown()) << "a press outside the page never shows it";

    press.pressed(PagePress::Where::insidePage);
    EXPECT_TRUE(press.shown());
    time.advance(10);
    EXPECT_TRUE(press.shown()) << "it stays while the button is down";
    press.released();
    time.advance(3);
    // A second click: the hide starts again from its release.
    press.pressed(PagePress::Where::insidePage);
    press.released();
    time.advance(3);
    EXPECT_TRUE(press.shown());
    time.advance(0.6);
    EXPECT_FALSE(press.shown());
    EXPECT_EQ(changes, 2);

    press.pressed(PagePress::Where::insidePage);
    press.released(); // a release outside the page starts the hide as well
    time.advance(3.4);
    EXPECT_TRUE(press.shown());
    time.advance(0.2);
    EXPECT_FALSE(press.shown());
}

TEST(PagePress, ThePreviewStartsPagesPressed)
{
    PagePress::previewPressed() = true;
    const PagePress press;
    PagePress::previewPressed() = false;
    EXPECT_TRUE(press.shown());
    EXPECT_FALSE(PagePress().shown());
}

// Presses delivered as the desktop delivers them: to the window first, then its widgets.
TEST(TryPageVisual, APressInsideThePageShowsTheBadgeAndOneBesideItDoesNot)
{
    VirtualTime time;
    quillon::testing::VirtualAnimationClock clock;
    QWidget window;
    window.resize(500, 320);
    auto* page = new TryPageVisual(&window);
    page->setGeometry(180, 10, 306, 276);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    EXPECT_FALSE(page->badge()->isVisible());
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(60, 100));
    EXPECT_FALSE(page->press().shown()) << "beside the page";
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_TRUE(page->press().shown());
    EXPECT_TRUE(page->badge()->isVisible());
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(300, 200));
    time.advance(PagePress::kHideAfter.count() + 0.1);
    clock.step(std::chrono::milliseconds(0));
    clock.step(std::chrono::milliseconds(300)); // its fade
    EXPECT_FALSE(page->badge()->isVisible());
}

// Pops up in 0.15 s and goes in 0.3 s, both easing out, growing from 95 % about its centre.
TEST(TryPageVisual, ThePressBadgePopsUpQuicklyGrowingAndTakesItsTimeToGo)
{
    VirtualTime time;
    quillon::testing::VirtualAnimationClock clock;
    QWidget window;
    window.resize(330, 300);
    auto* page = new TryPageVisual(&window);
    page->setGeometry(12, 12, 306, 276);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ui::Reveal* reveal = page->badgeReveal();
    ASSERT_NE(reveal, nullptr);
    // A spot of the badge's plate away from its texts, in the page.
    const QPoint plate = page->badge()->geometry().topLeft() +
                         QPoint(TryPageVisual::badgeShadowRoom() + 4, page->badge()->height() / 2);
    const QColor accent = palette::kAccent.in(*page);
    const auto plateShows = [&] {
        const QColor seen = page->grab(QRect(plate, QSize(1, 1))).toImage().pixelColor(0, 0);
        return std::abs(seen.red() - accent.red()) + std::abs(seen.green() - accent.green()) +
                   std::abs(seen.blue() - accent.blue()) <
               12;
    };
    EXPECT_FALSE(plateShows());

    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, page->geometry().center());
    clock.play({{0, 0}, {75, 0.75}, {150, 1}, {200, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_TRUE(page->badge()->isVisible());
        EXPECT_NEAR(reveal->amount(), frame.amount, 0.02);
        EXPECT_NEAR(reveal->scale(), 0.95 + 0.05 * frame.amount, 0.002);
        EXPECT_DOUBLE_EQ(reveal->offset(), 0);
    });
    EXPECT_TRUE(plateShows()) << "drawn in the accent once in";

    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, page->geometry().center());
    time.advance(PagePress::kHideAfter.count() + 0.1);
    clock.play({{0, 1}, {150, 0.25}, {300, 0}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_NEAR(reveal->amount(), frame.amount, 0.02);
    });
    EXPECT_FALSE(page->badge()->isVisible());
    EXPECT_FALSE(plateShows());
}

} // namespace

namespace {

TEST(DemoShot, TheRingTakesThePointerColourAtTheNextDrawing)
{
    auto defaults = std::make_shared<platform::MemoryDefaults>();
    const platform::ScopedSettings scoped(defaults);
    DemoShot shot(LearnSeen::click(true), QSize(80, 50));
    const QImage red = shot.grab().toImage();
    defaults->setString("pointerColor", PointerColor(PointerColor::blue).rawValue());
    const QImage blue = shot.grab().toImage();
    EXPECT_NE(blue, red);
    defaults->setString("pointerColor", QStringLiteral("no such colour"));
    EXPECT_EQ(shot.grab().toImage(), red) << "an unknown colour draws red";
    EXPECT_NE(DemoShot(LearnSeen::click(false), QSize(80, 50)).grab().toImage(), red)
        << "a click beside the button draws the ring alone";
}

} // namespace
