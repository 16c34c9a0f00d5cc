// The typing nudge on the headless desktop, over the real key monitor and accessibility: forty
// keys typed into a password field of another application bring nothing, and so do as many
// keystrokes this program posts into a plain field; the user's forty typed there bring the nudge
// to the pill.

#include "app/TypingNudgeDesktop.h"

#include "platform/DesktopConnection.h"
#include "platform/InputEvents.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "services/L.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app::testing {
namespace {

using quillon::testing::FixtureWindow;
using quillon::testing::runEventLoopFor;
using quillon::testing::waitUntil;

constexpr int kSettleMs = 1500;

void waitForFront(const FixtureWindow& fixture)
{
    ASSERT_TRUE(waitUntil([&] {
        const auto front = platform::workspace().frontApplication();
        return front && front->pid == fixture.pid();
    })) << "the fixture never came to the front";
}

// Counts the key-downs of one origin while it lives, through the monitors the nudge uses.
class KeyDownCount
{
public:
    explicit KeyDownCount(platform::KeyEvent::Origin origin)
        : m_monitor(
              platform::inputEvents().addKeyMonitor([this, origin](const platform::KeyEvent& e) {
                  if (e.type == platform::KeyEvent::Type::keyDown && e.origin == origin)
                      ++m_count;
              }))
    {
    }
    ~KeyDownCount() { platform::inputEvents().removeMonitor(m_monitor); }
    KeyDownCount(const KeyDownCount&) = delete;
    KeyDownCount& operator=(const KeyDownCount&) = delete;
    int count() const { return m_count; }

private:
    int m_count = 0; // touched on the main thread only, where monitors are told
    const int m_monitor;
};

void typeInto(const FixtureWindow& fixture, const QString& text)
{
    waitForFront(fixture);
    QProcess::execute("xdotool", {"type", "--delay", "25", text});
}

TEST(TypingNudgeDesktop, APasswordFieldBringsNothingAPlainFieldBringsTheNudge)
{
    const platform::ScopedDesktopConnection desktop;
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

    const QString typed = burst + QStringLiteral("xyz");
    {
        FixtureWindow password("password");
        const std::optional<QString> before = password.focusedValue();
        ASSERT_TRUE(before);
        KeyDownCount userKeyDowns(platform::KeyEvent::Origin::outside);
        typeInto(password, typed);
        // The keys reached both the field and the monitors the nudge counts from: nothing came
        // of them because the field is a password's.
        EXPECT_TRUE(waitUntil([&] { return userKeyDowns.count() == typed.size(); }))
            << userKeyDowns.count() << " of the typed keys were seen";
        EXPECT_EQ(password.focusedValue().value_or(QString()).toStdString(),
                  QString(*before + typed).toStdString());
        runEventLoopFor(kSettleMs);
        EXPECT_EQ(nudge->count(), 0) << "a password's keys counted as typing";
        EXPECT_FALSE(pill->hasNotice(pill::kTypingNudgeTag)) << "nudged while typing a password";
    }
    FixtureWindow line("line");
    waitForFront(line);
    constexpr std::uint16_t kKeyA = 0;
    constexpr int kPosted = pill::kKeysPerDecision + 3;
    {
        // The monitors do see them, as this program's.
        KeyDownCount ownKeyDowns(platform::KeyEvent::Origin::thisProcess);
        for (int key = 0; key < kPosted; ++key)
            ASSERT_TRUE(platform::inputEvents().postKeystroke(kKeyA, 0).any());
        EXPECT_TRUE(waitUntil([&] { return ownKeyDowns.count() == kPosted; }))
            << ownKeyDowns.count() << " of this program's keystrokes came back";
    }
    runEventLoopFor(kSettleMs);
    EXPECT_EQ(nudge->count(), 0) << "this program's keystrokes counted as typing";
    EXPECT_FALSE(pill->hasNotice(pill::kTypingNudgeTag)) << "nudged by this program's keystrokes";
    typeInto(line, typed);
    EXPECT_TRUE(waitUntil([&] { return pill->isShowingNotice(pill::kTypingNudgeTag); }, 10000))
        << "no nudge after forty keys in a plain field";
    EXPECT_EQ(pill->model().noticeAction, "nudge.never");
}

} // namespace
} // namespace quillon::app::testing
