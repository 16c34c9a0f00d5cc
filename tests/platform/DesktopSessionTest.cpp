// The shared headless desktop offers what the real-desktop tests rely on: a tray host, a window
// manager that tracks the active window, a keyboard whose first key leaves the window manager's
// key bindings in place, a microphone that hears the test sink, a Secret Service; and a desktop
// of the screen size and scale a test asks for.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>

namespace {

constexpr int kProcessDeadlineMs = 10'000;

struct ProcessOutput {
    int exitCode = -1;
    QString standardOutput;
};

ProcessOutput run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(kProcessDeadlineMs))
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(kProcessDeadlineMs))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(DesktopSession, RunsOnX11WithATrayHost)
{
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
}

TEST(DesktopSession, WindowManagerReportsTheActiveWindow)
{
    QWidget window;
    window.setWindowTitle("fixture");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kProcessDeadlineMs));
    const auto active = run("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    EXPECT_TRUE(active.standardOutput.contains(
        QString::number(window.winId(), 16), Qt::CaseInsensitive))
        << active.standardOutput.toStdString();
}

// The first key from XTEST would make XTEST's keyboard the core keyboard's source, and the
// server would tell every client that the keyboard map changed: openbox then grabs all its key
// bindings anew, and misses a key that comes meanwhile. On a user's desktop the keyboard has long
// been the source when a key is pressed, and so it is on the headless desktop.
TEST(DesktopSession, ATestsFirstKeyChangesNoKeyboardMap)
{
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr),
                                                                     &XCloseDisplay);
    ASSERT_NE(display, nullptr);
    const KeyCode shift = XKeysymToKeycode(display.get(), XK_Shift_L);
    XTestFakeKeyEvent(display.get(), shift, True, CurrentTime);
    XTestFakeKeyEvent(display.get(), shift, False, CurrentTime);
    // Once the server has answered, every event the key caused is in the queue.
    XSync(display.get(), False);
    XEvent event;
    EXPECT_FALSE(XCheckTypedEvent(display.get(), MappingNotify, &event))
        << "the first key changed the keyboard map";
}

TEST(DesktopSession, DefaultSourceIsTheRemappedTestSinkMonitor)
{
    const auto info = run("pactl", {"get-default-source"});
    EXPECT_EQ(info.standardOutput.trimmed(), qEnvironmentVariable("QUILLON_TEST_MIC"));
}

TEST(DesktopSession, SecretServiceStoresAndReadsBack)
{
    const auto stored = run("secret-tool", {"store", "--label=harness", "harness", "probe"}, "s3cret");
    ASSERT_EQ(stored.exitCode, 0);
    const auto read = run("secret-tool", {"lookup", "harness", "probe"});
    EXPECT_EQ(read.standardOutput, "s3cret");
}

TEST(DesktopSession, AVariantChoosesTheScreensSizeAndTheScale)
{
    // A desktop of its own, inside this one.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUILLON_DESKTOP", "screen=1280x720,scale=1.5");
    process.setProcessEnvironment(environment);
    process.start(QUILLON_DESKTOP_SESSION,
                  {"sh", "-c", "xwininfo -root | grep -E 'Width|Height'; echo scale $QT_SCALE_FACTOR"});
    ASSERT_TRUE(process.waitForFinished(3 * kProcessDeadlineMs));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString shown = QString::fromUtf8(process.readAllStandardOutput()).simplified();
    EXPECT_EQ(shown, "Width: 1280 Height: 720 scale 1.5");
}

} // namespace
