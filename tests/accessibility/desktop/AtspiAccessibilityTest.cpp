// The AT-SPI accessibility on a real (headless) desktop, against a fixture Qt window in its own
// process: the focused line edit, text edit and password field are read with their roles,
// values and UTF-16 selections, the password field is refused, and the element under the
// label's centre is the label; a stopped fixture costs a read no more than its time-out; our own
// focus counts only while our window is in front, and our own objects are read off the main
// thread only.
#include "platform/linux/AtspiAccessibility.h"
#include "accessibility/FieldText.h"
#include "accessibility/FocusElement.h"
#include "accessibility/FocusProbe.h"
#include "accessibility/InsertionContext.h"
#include "platform/DesktopConnection.h"
#include "platform/Process.h"
#include "platform/Workspace.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::FixtureWindow;
using testing::kDeadlineMs;

class AtspiDesktop : public ::testing::Test
{
protected:
    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;
    platform::AtspiAccessibility m_atspi;
    platform::ScopedAccessibility m_scoped{m_atspi};

    // The fixture's focused element, once its accessibility has reached the bus.
    std::optional<AX::AXElement> focusOf(const FixtureWindow& fixture)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kDeadlineMs) {
            if (auto focused = AX::systemFocusedElement();
                focused && AX::pidOf(*focused) == fixture.pid())
                return focused;
            QTest::qWait(100);
        }
        return std::nullopt;
    }
};

TEST_F(AtspiDesktop, TheFocusedLineEditIsReadInUtf16Units)
{
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    ASSERT_TRUE(AX::isProcessTrusted());
    const auto focused = focusOf(fixture);
    ASSERT_TRUE(focused);
    EXPECT_FALSE(AX::secureFieldFocused());
    EXPECT_EQ(AX::stringAttribute(*focused, "AXRole"), QString("AXTextField"));
    EXPECT_EQ(AX::stringAttribute(*focused, "AXValue"), QString::fromUtf8("a😀b世界c"));
    const auto range = AX::rangeValue(AX::attribute(*focused, "AXSelectedTextRange"));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->location, 3);
    EXPECT_EQ(range->length, 2);
    EXPECT_EQ(AX::stringAttribute(*focused, "AXSelectedText"), QString::fromUtf8("b世"));

    AX::FocusElement element(*focused);
    EXPECT_EQ(AX::classifyFocus(element, false), (AX::FocusClass{InputFocusState::input, "text"}));

    const auto context = AX::insertionContext(4000, 4000);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->before, QString::fromUtf8("a😀"));
    EXPECT_EQ(context->after, QString::fromUtf8("界c"));
    EXPECT_EQ(AX::fieldText(*focused, 200000, 0.5), QString::fromUtf8("a😀b世界c"));
    EXPECT_EQ(focused->messagingTimeout(), 0.3);
}

TEST_F(AtspiDesktop, TheFocusedTextEditIsATextArea)
{
    FixtureWindow fixture("text");
    const auto focused = focusOf(fixture);
    ASSERT_TRUE(focused);
    EXPECT_EQ(AX::stringAttribute(*focused, "AXRole"), QString("AXTextArea"));
    EXPECT_EQ(AX::stringAttribute(*focused, "AXValue"), QString::fromUtf8("第一行\n😀 second"));
    const auto range = AX::rangeValue(AX::attribute(*focused, "AXSelectedTextRange"));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->location, 4);
    EXPECT_EQ(range->length, 2);
    EXPECT_EQ(AX::stringAttribute(*focused, "AXSelectedText"), QString::fromUtf8("😀"));
    const auto context = AX::insertionContext(2, 3);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->before, QString::fromUtf8("行\n"));
    EXPECT_EQ(context->after, QString::fromUtf8(" se"));
}

TEST_F(AtspiDesktop, APasswordFieldIsRefused)
{
    FixtureWindow fixture("password");
    const auto focused = focusOf(fixture);
    ASSERT_TRUE(focused);
    EXPECT_EQ(AX::stringAttribute(*focused, "AXSubrole"), QString("AXSecureTextField"));
    AX::FocusElement element(*focused);
    EXPECT_EQ(AX::classifyFocus(element, false),
              (AX::FocusClass{InputFocusState::notInput, "secure"}));
    EXPECT_FALSE(AX::insertionContext(4000, 4000));
    EXPECT_FALSE(AX::fieldText(*focused, 200000));
    EXPECT_TRUE(AX::secureFieldFocused());
}

TEST_F(AtspiDesktop, TheElementAtTheLabelIsTheLabel)
{
    FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    ASSERT_TRUE(focusOf(fixture));
    const platform::AXResult<AX::AXElement> hit =
        m_atspi.elementAtPosition(m_atspi.systemWide(), *fixture.labelCentre);
    ASSERT_TRUE(hit.ok());
    EXPECT_EQ(AX::stringAttribute(hit.value, "AXRole"), QString("AXStaticText"));
    EXPECT_EQ(AX::stringAttribute(hit.value, "AXTitle"), QString("Fixture label"));
    EXPECT_EQ(AX::pidOf(hit.value), fixture.pid());
}

// A GTK notebook's page tabs span only their tab labels, so the hit test of the notebook finds no
// child under a point on its page: the element there is still the field on that page.
TEST_F(AtspiDesktop, TheElementOnANotebookPageIsTheFieldThere)
{
    testing::setDesktopAccessibility(true);
    FixtureWindow fixture(FixtureWindow::Program{QStringLiteral(QUILLON_GTK_FIXTURE)},
                          {QStringLiteral("--in-notebook")},
                          FixtureWindow::Accessibility::asUsersHaveIt);
    ASSERT_TRUE(fixture.labelCentre) << "the field's window did not come up";
    ASSERT_TRUE(focusOf(fixture));
    const platform::AXResult<AX::AXElement> hit =
        m_atspi.elementAtPosition(m_atspi.systemWide(), *fixture.labelCentre);
    ASSERT_TRUE(hit.ok());
    EXPECT_EQ(AX::stringAttribute(hit.value, "AXRole"), QString("AXTextField"));
    EXPECT_EQ(AX::pidOf(hit.value), fixture.pid());
}

TEST_F(AtspiDesktop, AStoppedApplicationCostsOnlyTheHandlesTimeOut)
{
    FixtureWindow fixture("line");
    auto focused = focusOf(fixture);
    ASSERT_TRUE(focused);
    ASSERT_EQ(::kill(pid_t(fixture.pid()), SIGSTOP), 0);
    AX::AXElement field = *focused;
    field.setMessagingTimeout(0.3);
    QElapsedTimer timer;
    timer.start();
    const platform::AXResult<AX::AXValue> read = m_atspi.copyAttribute(field, "AXValue");
    const qint64 elapsed = timer.elapsed();
    ::kill(pid_t(fixture.pid()), SIGCONT);
    EXPECT_EQ(read.error, platform::AXError::cannotComplete);
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 1500);
    // Answered again once it runs.
    EXPECT_EQ(AX::stringAttribute(field, "AXRole"), QString("AXTextField"));
}

TEST_F(AtspiDesktop, AStoppedApplicationDoesNotHideAnotherOnesFocus)
{
    FixtureWindow stopped("line");
    ASSERT_TRUE(focusOf(stopped));
    FixtureWindow answering("text");
    ASSERT_TRUE(focusOf(answering));
    ASSERT_EQ(::kill(pid_t(stopped.pid()), SIGSTOP), 0);
    // A reader that heard no focus event yet searches every application, the stopped one first.
    platform::AtspiAccessibility searching;
    platform::ScopedAccessibility scoped{searching};
    const std::optional<AX::AXElement> focused = AX::systemFocusedElement();
    ::kill(pid_t(stopped.pid()), SIGCONT);
    ASSERT_TRUE(focused);
    EXPECT_EQ(AX::pidOf(*focused), answering.pid());
    EXPECT_EQ(AX::stringAttribute(*focused, "AXRole"), QString("AXTextArea"));
}

// Qt's bridge answers for our own objects on the main thread: asked from there, a read would wait
// for itself and is refused; from another thread (the learner's queue) it is answered.
TEST_F(AtspiDesktop, OurOwnFieldIsReadFromAnotherThreadOnly)
{
    const qint64 ownPid = platform::process::currentPid();
    QLineEdit own(QStringLiteral("own 文字"));
    own.setWindowTitle(QStringLiteral("own field"));
    own.show();
    own.activateWindow();
    own.setFocus();
    std::optional<AX::AXElement> focused;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kDeadlineMs) {
        focused = AX::systemFocusedElement();
        if (focused && AX::pidOf(*focused) == ownPid)
            break;
        QTest::qWait(100);
    }
    ASSERT_TRUE(focused && AX::pidOf(*focused) == ownPid);
    EXPECT_EQ(AX::stringAttribute(*focused, "AXValue"), std::nullopt);

    std::optional<QString> offMain;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        offMain = AX::stringAttribute(*focused, "AXValue");
        done = true;
    });
    // The main thread serves the bridge meanwhile.
    timer.restart();
    while (!done && timer.elapsed() < kDeadlineMs)
        QTest::qWait(10);
    reader.join();
    EXPECT_EQ(offMain, QStringLiteral("own 文字"));
}

// Our own focused field is trusted as its focus event said only while one of our windows is in
// front: a terminal without an accessibility tree that takes the front sends no event, and the
// field is no longer the focus to report.
TEST_F(AtspiDesktop, OurOwnFocusIsNotReportedOnceAWindowWithoutATreeIsInFront)
{
    const qint64 ownPid = platform::process::currentPid();
    QLineEdit own;
    own.setWindowTitle(QStringLiteral("own field"));
    own.show();
    own.activateWindow();
    own.setFocus();
    QElapsedTimer timer;
    timer.start();
    auto ownFocused = [&] {
        const std::optional<AX::AXElement> focused = AX::systemFocusedElement();
        return focused && AX::pidOf(*focused) == ownPid;
    };
    while (!ownFocused() && timer.elapsed() < kDeadlineMs)
        QTest::qWait(100);
    ASSERT_TRUE(ownFocused()) << "our own field's focus event reached the reader";

    QProcess xterm;
    xterm.start(QStringLiteral("xterm"), {QStringLiteral("-e"), QStringLiteral("cat")});
    ASSERT_TRUE(xterm.waitForStarted(kDeadlineMs));
    timer.restart();
    auto terminalInFront = [&] {
        QProcess activate;
        activate.start(QStringLiteral("xdotool"),
                       {"search", "--pid", QString::number(xterm.processId()), "windowactivate"});
        activate.waitForFinished(kDeadlineMs);
        const std::optional<platform::RunningApplication> front =
            platform::workspace().frontApplication();
        return front && front->pid == xterm.processId();
    };
    while (!terminalInFront() && timer.elapsed() < kDeadlineMs)
        QTest::qWait(200);
    ASSERT_TRUE(terminalInFront());
    EXPECT_FALSE(ownFocused());
    xterm.kill();
    xterm.waitForFinished(kDeadlineMs);
}

TEST_F(AtspiDesktop, FocusChangesReachTheObservers)
{
    std::vector<AX::AXElement> heard; // on this thread: events arrive on the event loop's
    const int token =
        m_atspi.addFocusObserver([&](const AX::AXElement& focused) { heard.push_back(focused); });
    FixtureWindow fixture("password");
    QElapsedTimer timer;
    timer.start();
    auto heardTheField = [&] {
        return std::any_of(heard.cbegin(), heard.cend(), [&](const AX::AXElement& element) {
            return AX::pidOf(element) == fixture.pid() &&
                   AX::stringAttribute(element, "AXSubrole") == u"AXSecureTextField";
        });
    };
    while (!heardTheField() && timer.elapsed() < kDeadlineMs)
        QTest::qWait(100);
    m_atspi.removeFocusObserver(token);
    EXPECT_TRUE(heardTheField());
}

} // namespace
} // namespace quillon
