// The web-accessibility switch on a real (headless) desktop is the session's AT-SPI status
// (org.a11y.Status.IsEnabled on the accessibility bus launcher). It is the user's: a dictation
// never turns it on (only the consent question does), and neither the end of a dictation nor the
// program's quit turns off a switch the user had on.
#include "accessibility/WebAXSession.h"
#include "accessibility/WebAccessibility.h"
#include "platform/DesktopConnection.h"
#include "platform/MemoryDefaults.h"
#include "platform/Process.h"
#include "platform/linux/AtspiAccessibility.h"
#include "tests/support/ChromiumArguments.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>

namespace quillon {
namespace {

using platform::AXError;
using testing::FixtureWindow;

// Both end as soon as the bus answers or the restore is done: a loaded machine may take long.
constexpr int kBusTimeoutMs = testing::kDeadlineMs;
constexpr double kRestoreLimit = testing::kDeadlineMs / 1000.0;

QDBusMessage statusCall(const QString& method)
{
    return QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                          "org.freedesktop.DBus.Properties", method);
}

// What another program (a desktop's settings, a screen reader) sees of the switch.
std::optional<bool> desktopAccessibilityOn()
{
    QDBusMessage get = statusCall("Get");
    get.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().at(0).value<QDBusVariant>().variant().toBool();
}

bool setDesktopAccessibility(bool on)
{
    QDBusMessage set = statusCall("Set");
    set.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                      QVariant::fromValue(QDBusVariant(on))});
    return QDBusConnection::sessionBus().call(set, QDBus::Block, kBusTimeoutMs).type() ==
           QDBusMessage::ReplyMessage;
}

// Runs everything queued on the session's serial queue so far.
void drain(WebAXSession& session)
{
    std::mutex lock;
    std::condition_variable done;
    bool ran = false;
    session.queue().post([&] {
        std::lock_guard guard(lock);
        ran = true;
        done.notify_all();
    });
    std::unique_lock guard(lock);
    done.wait_for(guard, std::chrono::milliseconds(testing::kDeadlineMs), [&] { return ran; });
}

class WebAccessibilitySwitchDesktop : public ::testing::Test
{
protected:
    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;
    platform::AtspiAccessibility m_atspi;
    platform::ScopedAccessibility m_scoped{m_atspi};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};

    void TearDown() override { setDesktopAccessibility(false); }
};

TEST_F(WebAccessibilitySwitchDesktop, TheSwitchReadsAsTheDesktopHasIt)
{
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        ASSERT_TRUE(setDesktopAccessibility(on));
        EXPECT_EQ(AX::webAccessibilityFlags(fixture.pid()).webAccessibility, on);
    }
}

TEST_F(WebAccessibilitySwitchDesktop, ADictationLeavesTheSwitchAsTheUserHasIt)
{
    struct Case
    {
        const char* name;
        bool onBefore;
    };
    const Case cases[] = {
        {"the user had it on", true},
        {"it was off", false},
    };
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(setDesktopAccessibility(test.onBefore));
        const std::shared_ptr<WebAXSession> session =
            WebAXSession::make(platform::process::currentPid());

        // The focus decision asks for web fields in the front application.
        session->prepare(fixture.pid(), true);
        drain(*session);
        EXPECT_EQ(desktopAccessibilityOn(), test.onBefore);
        EXPECT_FALSE(session->turnedOn(fixture.pid()).has_value());

        // The end of the dictation, and the program's quit.
        session->dictationFinished();
        session->restoreAll(kRestoreLimit);
        EXPECT_EQ(desktopAccessibilityOn(), test.onBefore);
    }
}

// Chromium builds its pages' tree once a walk went through its windows, which turning its switch
// on does. A browser that left the bus before that walk reached it (it quit, or its bridge
// reconnected under a new name) has nothing switched on: the write says so, and so does a read
// of its switch, so that the next dictation turns it on again.
TEST_F(WebAccessibilitySwitchDesktop, ABrowserGoneFromTheBusHasNothingSwitchedOn)
{
    ASSERT_TRUE(setDesktopAccessibility(true));
    QTemporaryDir profile;
    QProcess browser;
    browser.start("chromium", testing::chromiumArguments(profile.path()) << "about:blank");
    ASSERT_TRUE(browser.waitForStarted(testing::kDeadlineMs));
    const qint64 pid = browser.processId();
    const auto onTheBus = [&] {
        return m_atspi.copyAttribute(m_atspi.application(pid), "AXRole").error ==
               AXError::success;
    };
    ASSERT_TRUE(QTest::qWaitFor(onTheBus, testing::kDeadlineMs)) << "Chromium never came";
    const platform::AXElement application = m_atspi.application(pid);
    EXPECT_EQ(AX::boolAttribute(application, AX::webAccessibilitySwitch()), false)
        << "no walk of ours went through its windows yet";

    browser.terminate();
    ASSERT_TRUE(browser.waitForFinished(testing::kDeadlineMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !onTheBus(); }, testing::kDeadlineMs));
    EXPECT_EQ(m_atspi.setAttribute(application, AX::webAccessibilitySwitch(), true),
              AXError::invalidElement);
    const platform::AXElement gone = m_atspi.application(pid);
    EXPECT_EQ(m_atspi.copyAttribute(gone, AX::webAccessibilitySwitch()).error,
              AXError::invalidElement);
    EXPECT_EQ(m_atspi.setAttribute(gone, AX::webAccessibilitySwitch(), true),
              AXError::invalidElement);
}

TEST_F(WebAccessibilitySwitchDesktop, TheConsentQuestionsAnswerSwitchesItOn)
{
    ASSERT_TRUE(setDesktopAccessibility(false));
    EXPECT_TRUE(m_atspi.switchOnApplicationText());
    EXPECT_EQ(desktopAccessibilityOn(), true);
}

} // namespace
} // namespace quillon
