// The feedback window of the real program on the headless desktop, against the mock backend on
// loopback: the tray menu's feedback item opens it, a typed message sent with Ctrl+Return reaches
// the backend, and after a failed send the copy button puts the report on the clipboard, where
// another client reads it. The buttons are found over AT-SPI, with the desktop's accessibility on
// as a user with assistive technology has it.

#include "core/Json.h"
#include "platform/linux/AtspiAccessibility.h"
#include "services/L.h"
#include "tests/app/desktop/AtspiWindowReading.h"
#include "tests/support/ClipboardClient.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/MockBackend.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

using namespace quillon;
using namespace quillon::testing::desktop;
using quillon::testing::MockBackend;

// Down from the quit item at the menu's end: feedback is the item above it.
const QStringList kFeedbackItem = {"Up", "Up", "Return"};

class FeedbackDesktop : public QuillonOnTheDesktop
{
protected:
    FeedbackDesktop()
    {
        writeSettings(R"({"featureAccount": false})");
        quillon::testing::setDesktopAccessibility(true);
    }

    // Starts the program and chooses the feedback item of its tray menu; `window` is the feedback
    // window it opened.
    void openFeedbackFromTheTray(QProcess& program, QString& window)
    {
        ASSERT_NO_FATAL_FAILURE(startQuillon(program));
        const QString icon = trayIcon(program);
        ASSERT_FALSE(icon.isEmpty()) << "no tray icon docked in the tray";
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, icon, kFeedbackItem));
        window = feedbackWindow(program);
        ASSERT_FALSE(window.isEmpty()) << "the feedback window did not open";
    }

    // The visible feedback window of the program, once it shows.
    QString feedbackWindow(const QProcess& program)
    {
        QString window;
        waitFor(
            [&] {
                window = tool("xdotool", {"search", "--onlyvisible", "--pid",
                                          QString::number(program.processId()), "--name",
                                          "^" + L(QStringLiteral("fb.title")) + "$"})
                             .section('\n', 0, 0);
                return !window.isEmpty();
            },
            kStartLimitMs);
        return window;
    }

    // Types the message into the window's focused editor and sends it with Ctrl+Return.
    static void typeAndSend(const QString& window, const QString& message)
    {
        tool("xdotool", {"windowactivate", window});
        waitFor([&] { return tool("xdotool", {"getactivewindow"}).trimmed() == window; },
                quillon::testing::kDeadlineMs);
        tool("xdotool", {"type", "--delay", "20", message});
        tool("xdotool", {"key", "--clearmodifiers", "ctrl+Return"});
    }

    MockBackend m_mock;
    // The program the test starts inherits it.
    quillon::testing::ScopedEnvironment m_api{"QUILLON_API", m_mock.baseAddress().toUtf8()};
    platform::AtspiAccessibility m_atspi;
};

TEST_F(FeedbackDesktop, TheTrayItemOpensTheWindowAndCtrlReturnSendsTheTypedMessage)
{
    QProcess program;
    QString window;
    ASSERT_NO_FATAL_FAILURE(openFeedbackFromTheTray(program, window));

    typeAndSend(window, QStringLiteral("Hello from the desktop"));
    ASSERT_TRUE(waitFor([&] { return m_mock.lastTo("/api/feedback").has_value(); }, kStartLimitMs))
        << "nothing reached the backend";
    const JsonObject record =
        parseJson(QByteArray::fromStdString(m_mock.lastTo("/api/feedback")->body))->toObject();
    EXPECT_EQ(record.value(QStringLiteral("message")).toString(),
              QStringLiteral("Hello from the desktop"));
    EXPECT_TRUE(waitFor([&] { return showsTitled(m_atspi, program.processId(), L("fb.sent")); },
                        kStartLimitMs))
        << "the sent view did not show";
    program.terminate();
    program.waitForFinished(kExitLimitMs);
}

TEST_F(FeedbackDesktop, AFailedSendOffersTheReportAndItsCopyReachesAnotherClient)
{
    m_mock.script("/api/feedback",
                  MockBackend::Answer{.status = 500, .body = R"({"error":"server_error"})"});
    QProcess program;
    QString window;
    ASSERT_NO_FATAL_FAILURE(openFeedbackFromTheTray(program, window));

    typeAndSend(window, QStringLiteral("It broke"));
    std::optional<QPoint> copy;
    ASSERT_TRUE(waitFor(
        [&] {
            copy = centreOfElement(m_atspi, program.processId(), L("fb.copyDiag"));
            return copy.has_value();
        },
        kStartLimitMs))
        << "no copy button after the failed send";
    EXPECT_TRUE(showsTitled(m_atspi, program.processId(), L("fb.failed")));
    clickAt(*copy);

    QByteArray copied;
    EXPECT_TRUE(waitFor(
        [&] {
            copied = quillon::testing::readSelectionAs("clipboard", "UTF8_STRING");
            return copied.contains("It broke");
        },
        kStartLimitMs))
        << "the clipboard holds: " << copied.toStdString();
    const Result<JsonValue> report = parseJson(copied);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->toObject().value(QStringLiteral("message")).toString(),
              QStringLiteral("It broke"));
    EXPECT_TRUE(report->toObject().contains(QStringLiteral("version")));
    program.terminate();
    program.waitForFinished(kExitLimitMs);
}

} // namespace
