// Sharing on a real (headless) X display: the copied card is a 1080 × 1080 PNG that another
// client reads off the clipboard, the Right Arrow key typed through XTest moves to the next card,
// and the toast stands at the top centre of the screen under the pointer while a click on it
// reaches the window below.
#include "tests/support/ClipboardClient.h"
#include "tests/support/EventLoopWaits.h"
#include "ui/ShareHint.h"
#include "ui/SharePanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quillon::ui {
namespace {

using testing::kDeadlineMs;

history::InsightStats offeringThreeKinds()
{
    history::InsightStats s;
    s.words = 900;
    s.recordings = 3;
    s.shots = 1;
    s.points = 2;
    s.range = history::InsightRange::all;
    return s;
}

// Runs one XTest action on a connection of its own, as a keyboard or mouse does.
template<typename Action> bool onOwnConnection(Action action)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    action(display);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// A window that counts the presses it receives.
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(ShareDesktop, CopyPutsTheCardOnTheClipboardAsA1080PixelPng)
{
    SharePanel panel(
        offeringThreeKinds(), [] {}, 368);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, kDeadlineMs));
    panel.copy();
    EXPECT_TRUE(panel.copied());
    const QByteArray targets = testing::readClipboardAs("TARGETS");
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    const QImage image = QImage::fromData(testing::readClipboardAs("image/png"), "PNG");
    ASSERT_FALSE(image.isNull()) << "xclip read no PNG";
    EXPECT_EQ(image.size(), QSize(1080, 1080));
    EXPECT_EQ(image.pixel(2, 540) | 0xFF000000, history::cardColor::ink().rgb())
        << "the words card's dark background";
    // The confirmation goes back after 1.6 s.
    EXPECT_TRUE(testing::waitUntil([&] { return !panel.copied(); }, kDeadlineMs));
}

TEST(ShareDesktop, TheRightArrowKeyMovesToTheNextCard)
{
    SharePanel panel(
        offeringThreeKinds(), [] {}, 368);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, kDeadlineMs));
    ASSERT_EQ(panel.index(), 0);
    ASSERT_TRUE(onOwnConnection([](Display* keyboard) {
        const KeyCode right = XKeysymToKeycode(keyboard, XK_Right);
        XTestFakeKeyEvent(keyboard, right, True, CurrentTime);
        XTestFakeKeyEvent(keyboard, right, False, CurrentTime);
    }));
    EXPECT_TRUE(testing::waitUntil([&] { return panel.index() == 1; }, kDeadlineMs));
}

TEST(ShareDesktop, TheToastStandsAtTheTopCentreAndClicksGoThroughIt)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    PressCounter below;
    below.setGeometry(area.adjusted(0, 0, 0, -area.height() / 2));
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, kDeadlineMs));
    QCursor::setPos(area.center());

    ShareHint::shared().show(QStringLiteral("Image copied"), Seconds{30});
    QWidget* toast = ShareHint::shared().panel();
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast, kDeadlineMs));
    const QRect frame = toast->frameGeometry();
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
    EXPECT_EQ(frame.top(), area.top() + ShareHint::kBelowTop);
    EXPECT_TRUE(toast->windowFlags().testFlag(Qt::WindowTransparentForInput));

    // A click on the capsule lands in the window below it.
    const QPoint target = frame.center();
    ASSERT_TRUE(onOwnConnection([target](Display* mouse) {
        XTestFakeMotionEvent(mouse, -1, target.x(), target.y(), CurrentTime);
        XTestFakeButtonEvent(mouse, 1, True, CurrentTime);
        XTestFakeButtonEvent(mouse, 1, False, CurrentTime);
    }));
    EXPECT_TRUE(testing::waitUntil([&] { return below.presses == 1; }, kDeadlineMs));

    // A second show keeps one window and moves on a generation.
    const int generation = ShareHint::shared().generation();
    ShareHint::shared().show(QStringLiteral("A longer text than the first one"), Seconds{0.2});
    EXPECT_EQ(ShareHint::shared().panel(), toast);
    EXPECT_EQ(ShareHint::shared().generation(), generation + 1);
    EXPECT_GT(toast->width(), frame.width()) << "a longer text widens the toast";
    EXPECT_TRUE(testing::waitUntil([&] { return !toast->isVisible(); }, kDeadlineMs));
}

} // namespace
} // namespace quillon::ui
