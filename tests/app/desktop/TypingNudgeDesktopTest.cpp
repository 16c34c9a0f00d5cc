// The typing nudge on the headless desktop, over the real key monitor and accessibility: forty
// keys typed into a password field of another application bring nothing; the same typed into a
// plain field bring the nudge to the pill.

#include "app/TypingNudgeDesktop.h"

#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "services/L.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace quillon::app::testing {
namespace {

using quillon::testing::FixtureWindow;

constexpr int kSettleMs = 1500;

// Lets the desktop and the program answer, in real time, until `done` holds or the time is up.
bool waitFor(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void typeInto(const FixtureWindow& fixture, const QString& text)
{
    ASSERT_TRUE(waitFor(
        [&] {
            const auto front = platform::workspace().frontApplication();
            return front && front->pid == fixture.pid();
        },
        quillon::testing::kDeadlineMs))
        << "the fixture never came to the front";
    QProcess::execute("xdotool", {"type", "--delay", "25", text});
}

TEST(TypingNudgeDesktop, APasswordFieldBringsNothingAPlainFieldBringsTheNudge)
{
    QTemporaryDir root;
    platform::paths::ScopedSandbox sandbox{root.path()};
    auto settings = std::make_shared<platform::MemoryDefaults>();
    settings->setBool(QStringLiteral("onboardingDone"), true);
    platform::ScopedSettings scopedSettings{settings};
    LocalisationHooks localisation;
    localisation.folders = QStringList();
    auto pill = pill::PillController::make();
    auto nudge = pill::TypingNudge::make(typingNudgeDesktop(), pill);
    nudge->start();
    ASSERT_TRUE(nudge->monitoring());
    const QString burst = QStringLiteral("thequickbrownfoxjumpsoverthelazydogagain");
    ASSERT_EQ(burst.size(), pill::kKeysPerDecision);

    {
        FixtureWindow password("password");
        typeInto(password, burst + QStringLiteral("xyz"));
        waitFor([] { return false; }, kSettleMs);
        EXPECT_FALSE(pill->hasNotice(pill::kTypingNudgeTag)) << "nudged while typing a password";
    }
    FixtureWindow line("line");
    typeInto(line, burst + QStringLiteral("xyz"));
    EXPECT_TRUE(waitFor([&] { return pill->isShowingNotice(pill::kTypingNudgeTag); }, 10000))
        << "no nudge after forty keys in a plain field";
    EXPECT_EQ(pill->model().noticeAction, "nudge.never");
}

} // namespace
} // namespace quillon::app::testing
