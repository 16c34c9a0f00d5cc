// Sharing on a real (headless) X display: the copied card is a 1080 × 1080 PNG that another
// client reads off the clipboard, the Right Arrow key typed through XTest moves to the next card,
// the toast stands at the top centre of the screen under the pointer while a click on it reaches
// the window below, Save writes the path typed into its dialog (and under a regular file shows
// the error and leaves nothing), and the X button runs the desktop's opener (here one that records
// its arguments in place of a browser) with the compose address.
#include "services/L.h"
#include "tests/support/ClipboardClient.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScopedEnvironment.h"
#include "ui/insights/ShareHint.h"
#include "ui/insights/SharePanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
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

// Types the text through the server's XTest keyboard, as a keyboard types it into the focused
// window: Ctrl+A first, so that it replaces the field's text, and Return last.
bool typeIntoFocus(const QString& text)
{
    return onOwnConnection([&text](Display* keyboard) {
        const KeyCode shift = XKeysymToKeycode(keyboard, XK_Shift_L);
        const KeyCode control = XKeysymToKeycode(keyboard, XK_Control_L);
        auto press = [&](KeyCode code, bool shifted) {
            if (shifted)
                XTestFakeKeyEvent(keyboard, shift, True, CurrentTime);
            XTestFakeKeyEvent(keyboard, code, True, CurrentTime);
            XTestFakeKeyEvent(keyboard, code, False, CurrentTime);
            if (shifted)
                XTestFakeKeyEvent(keyboard, shift, False, CurrentTime);
        };
        XTestFakeKeyEvent(keyboard, control, True, CurrentTime);
        press(XKeysymToKeycode(keyboard, XK_a), false);
        XTestFakeKeyEvent(keyboard, control, False, CurrentTime);
        for (const QChar c : text) {
            const KeySym symbol = c == u'/'   ? XK_slash
                                  : c == u'.' ? XK_period
                                  : c == u'-' ? XK_minus
                                  : c == u'_' ? XK_underscore
                                              : KeySym(c.unicode());
            const KeyCode code = XKeysymToKeycode(keyboard, symbol);
            int perCode = 0;
            KeySym* symbols = XGetKeyboardMapping(keyboard, code, 1, &perCode);
            const bool shifted = perCode > 0 && symbols[0] != symbol;
            XFree(symbols);
            press(code, shifted);
        }
        press(XKeysymToKeycode(keyboard, XK_Return), false);
    });
}

// Clicks Save and, once its dialog is the active window, types `path` into it as a user does.
bool saveThroughTheDialog(SharePanel& panel, const QString& path)
{
    QTimer poll;
    bool typed = false;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // No dialog may outlive the deadline: the test fails instead of hanging.
        if (dialog && clock.elapsed() > kDeadlineMs) {
            dialog->reject();
            return;
        }
        if (!dialog || !dialog->isActiveWindow() || typed)
            return;
        typed = typeIntoFocus(path);
    });
    poll.start(50);
    QTimer::singleShot(0, &panel, [&panel] { panel.button("save")->click(); });
    const bool answered = testing::waitUntil(
        [&] { return typed && !QApplication::activeModalWidget(); }, 2 * kDeadlineMs);
    QApplication::processEvents();
    return answered;
}

TEST(ShareDesktop, SaveWritesTheFileNamedInItsDialogAndUnderAFileShowsTheError)
{
    QTemporaryDir folder;
    SharePanel panel(
        offeringThreeKinds(), [] {}, 368);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, kDeadlineMs));

    const QString card = folder.filePath("card.png");
    ASSERT_TRUE(saveThroughTheDialog(panel, card));
    EXPECT_EQ(QImage(card).size(), QSize(1080, 1080));
    EXPECT_EQ(panel.note(), L("ins.share.saved"));

    QFile plain(folder.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(saveThroughTheDialog(panel, folder.filePath("plain/card.png")));
    ASSERT_TRUE(panel.note());
    EXPECT_TRUE(panel.note()->contains("plain/card.png")) << panel.note()->toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              (QStringList{"card.png", "plain"}));
}

TEST(ShareDesktop, TheXButtonOpensTheComposePageWithTheEncodedMessage)
{
    QTemporaryDir bin;
    const QString record = bin.filePath("opened");
    QFile opener(bin.filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                     .arg(record)
                     .toUtf8());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testing::ScopedEnvironment path("PATH", bin.path().toUtf8() + ':' + qgetenv("PATH"));

    SharePanel panel(
        offeringThreeKinds(), [] {}, 368);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, kDeadlineMs));
    panel.button("x")->click();
    ASSERT_TRUE(testing::waitUntil([&] { return QFile::exists(record); }, kDeadlineMs));
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    const QString address = QString::fromUtf8(opened.readAll());
    EXPECT_EQ(address, composeText(ShareService::x,
                                   shareMessage(panel.currentKind(), offeringThreeKinds())));
    EXPECT_TRUE(address.startsWith("https://x.com/intent/post?text=I%20have%20dictated%20900"))
        << address.toStdString();
    EXPECT_TRUE(address.endsWith("%0A%0A%23Quillon")) << address.toStdString();
    EXPECT_EQ(panel.note(), L("ins.share.pasteHint"));
    EXPECT_TRUE(testing::readClipboardAs("TARGETS").contains("image/png"));
}

} // namespace
} // namespace quillon::ui
