// Ordinary X11 clients in front of the real (headless) desktop, judged by the real workspace:
// xterm is a terminal by its WM_CLASS and desktop entry that pastes the primary selection, a window
// that does not say its process (xmessage, an Xt client) is another application's, and a transient
// result tells clipboard managers to keep it out of their history.
#include "paste/FocusDecision.h"
#include "paste/PasteController.h"

#include "accessibility/WebAXSession.h"
#include "core/BuiltOnUse.h"
#include "platform/DesktopConnection.h"
#include "platform/KeyCodes.h"
#include "platform/MemoryDefaults.h"
#include "platform/linux/DesktopWorkspace.h"
#include "platform/linux/X11InputEvents.h"
#include "services/SessionStore.h"
#include "tests/support/ClipboardClient.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/RunTask.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::kDeadlineMs;
using quillon::testing::waitUntil;

namespace {

// A client of the test desktop, in front once the window manager has activated its window.
class FrontClient
{
public:
    FrontClient(const QString& program, const QStringList& arguments)
    {
        m_process.start(program, arguments);
        m_process.waitForStarted(kDeadlineMs);
    }
    ~FrontClient()
    {
        m_process.kill();
        m_process.waitForFinished(kDeadlineMs);
    }
    qint64 pid() const { return m_process.processId(); }

    // Whether the workspace names this process as the front application within the deadline.
    bool cameToFront(const platform::Workspace& workspace) const
    {
        return waitUntil([&] {
            const auto front = workspace.frontApplication();
            return front && front->pid == pid();
        });
    }

private:
    QProcess m_process;
};

class LinuxClientsPasteDesktop : public ::testing::Test
{
protected:
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    // The connection the workspace reads through, as the application's services put one in place.
    platform::ScopedDesktopConnection m_desktop;
    platform::DesktopWorkspace m_workspace;
    platform::ScopedWorkspace m_scopedWorkspace{m_workspace};
    // The web accessibility session the paste's focus check asks, as the application's services
    // put one in place.
    ScopedBuiltOnUse<WebAXSession> m_webAccessibility{&WebAXSession::forThisProcess};
};

TEST_F(LinuxClientsPasteDesktop, XtermGetsShiftInsertAndThePrimarySelectionAsItIs)
{
    platform::X11InputEvents events;
    ASSERT_EQ(events.availability(), platform::InputEvents::Availability::available);
    platform::ScopedInputEvents scopedEvents{events};
    std::optional<std::uint64_t> ownInsertFlags;
    bool ownV = false;
    events.addKeyMonitor([&](const platform::KeyEvent& event) {
        if (event.type != platform::KeyEvent::Type::keyDown ||
            event.origin != platform::KeyEvent::Origin::thisProcess)
            return;
        if (event.keyCode == keycode::kInsert)
            ownInsertFlags = event.flags;
        ownV = ownV || event.keyCode == keycode::kV;
    });
    FrontClient xterm(QStringLiteral("xterm"), {QStringLiteral("-e"), QStringLiteral("cat")});
    ASSERT_TRUE(xterm.cameToFront(m_workspace));

    const auto controller = PasteController::make(platform::generalPasteboard());
    const QString result = "first line\nsecond line\n\n" + footerText();
    controller->set({.agentText = result});
    controller->setDropFooter(true); // the footer shaping a terminal does not get
    std::optional<bool> sent;
    controller->autoPaste(PasteController::Blindness::blind, xterm.pid(), std::nullopt, nullptr,
                          [&sent](bool pasted) { sent = pasted; });
    ASSERT_TRUE(waitUntil([&] { return sent.has_value() && ownInsertFlags.has_value(); }));
    EXPECT_TRUE(*sent);
    EXPECT_TRUE(*ownInsertFlags & modifier::kShift) << "Shift+Insert, xterm's paste";
    EXPECT_FALSE(*ownInsertFlags & modifier::kControl);
    EXPECT_FALSE(ownV) << "xterm reads Control-V as 'next key literally'";
    EXPECT_EQ(quillon::testing::readSelectionAs("primary", "UTF8_STRING").toStdString(),
              result.toStdString())
        << "the text as it is, its footer kept";

    controller->set({.agentText = "the next result"});
    controller->writePasteboard(PasteController::Transient::no);
    EXPECT_TRUE(quillon::testing::readSelectionAs("primary", "UTF8_STRING").isEmpty())
        << "a middle click must not paste the earlier result once the clipboard moved on";
}

TEST_F(LinuxClientsPasteDesktop, AWindowThatDoesNotSayItsProcessIsAnotherApplication)
{
    FrontClient xmessage(QStringLiteral("xmessage"), {QStringLiteral("a window without a pid")});
    ASSERT_TRUE(xmessage.cameToFront(m_workspace)) << "its process comes from the X server";
    const FocusDecision decision =
        quillon::testing::runOnMainLoop(FocusDecision::decideNow(), 20)->get();
    EXPECT_NE(decision.reason, "own");
    EXPECT_EQ(decision.frontPID, xmessage.pid());
}

TEST_F(LinuxClientsPasteDesktop, TransientContentTellsClipboardManagersItIsSecret)
{
    const auto controller = PasteController::make(platform::generalPasteboard());
    controller->set({.agentText = "a password"});
    controller->writePasteboard(PasteController::Transient::yes);
    EXPECT_EQ(quillon::testing::readClipboardAs("x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(quillon::testing::readClipboardAs("UTF8_STRING"), "a password");
}

} // namespace
