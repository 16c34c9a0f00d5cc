// The fn priority rules: the scenarios of the diagnostic, the re-creation budget, the taker and
// its one notice.
#include "diagnostics/recording/FnPriorityCheck.h"

#include "KeysFixture.h"
#include "input/FnKey.h"
#include "input/FnPriority.h"
#include "tests/support/DebugLogRecord.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quillon::input {
namespace {

using namespace modifier;

// The scenarios are judged as plain data, before any desktop exists. The checks and the whole
// diagnostic then run on one simulated workspace, and the diagnostic has to return 0 there.
// SCOPED_TRACE puts the scenario's or check's name into a failure, since the loops share one
// assertion line.
TEST(FnPriority, ScenariosAndChecksOfTheDiagnostic)
{
    for (const TapScenario& scenario : fnPriorityScenarios()) {
        SCOPED_TRACE(scenario.name.toStdString());
        EXPECT_EQ(scenarioBlocker(scenario), scenario.expectedBlocker);
    }
    tests::KeysFixture keys;
    for (const PriorityCheck& check : fnPriorityChecks(keys.workspace)) {
        SCOPED_TRACE(check.name.toStdString());
        EXPECT_TRUE(check.holds);
    }
    EXPECT_EQ(runFnPriorityCheck(keys.workspace, keys.desktop), 0);
}

TEST(FnPriority, QuittableApplications)
{
    const QString home = "/home/me";
    // Both applications have the accessory policy, so the policy alone cannot explain why the
    // first may be quit and the second may not.
    const std::vector<platform::RunningApplication> running{
        {.bundleId = "com.seewillow.WillowMac",
         .pid = 200,
         .localizedName = "Willow Voice",
         .policy = platform::RunningApplication::Policy::Accessory,
         .bundlePath = "/Applications/Willow Voice.app"},
        {.bundleId = "com.example.agent",
         .pid = 201,
         .policy = platform::RunningApplication::Policy::Accessory,
         .bundlePath = "/Applications/Agent.app"},
    };
    // Pid 300 is missing from the running list, so only this path can lead to an application. It
    // holds two bundles, and the outer one, Willow Voice.app, equals the bundlePath of pid 200;
    // stopping at the inner H.app would find nothing.
    const auto helperPath = [](qint64 pid) -> std::optional<QString> {
        if (pid == 300)
            return "/Applications/Willow Voice.app/Contents/Helpers/H.app/Contents/MacOS/H";
        return std::nullopt;
    };
    EXPECT_EQ(quittableApp(200, 1, running, helperPath, home)->pid, 200)
        << "an accessory application known to take fn";
    EXPECT_EQ(quittableApp(300, 1, running, helperPath, home)->pid, 200)
        << "a helper: its outer app";
    EXPECT_FALSE(quittableApp(201, 1, running, helperPath, home)) << "an unknown accessory";
    // Pid 1 equals the second argument, is not in the running list and has no helper path.
    EXPECT_FALSE(quittableApp(1, 1, running, helperPath, home));
}

class FnKeyPriorityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The talk key has to hold fn before start(), or there would be no tap for the assertion
        // below to find.
        m_keys.shortcuts.setCurrent(ShortcutKind::talk, Shortcut::fnKey());
        m_keys.workspace.launch({.bundleId = "com.seewillow.WillowMac",
                                 .pid = 200,
                                 .localizedName = "Willow Voice",
                                 .bundlePath = "/Applications/Willow Voice.app"});
        m_key.onFnTaken = [this](const platform::RunningApplication& taker) {
            m_notices.push_back(taker.localizedName);
        };
        m_key.start();
        ASSERT_TRUE(m_key.hasTap());
    }
    // Another tool's tap that puts itself in front again every half second.
    void blockerKeepsComingBack(double seconds)
    {
        // Each pass moves the clock half a second, so 10.5 makes 21 passes and leaves it 10.5
        // seconds on. Steps of 0.5 add up exactly in a double.
        for (double t = 0; t < seconds; t += 0.5) {
            // A new tap is added only after ours got back to the front. Once our side stops moving
            // its tap, the blocker stays first and no further taps pile up.
            if (m_keys.desktop.tapList().front().tappingProcess != 200)
                m_keys.desktop.addForeignTap(
                    {.eventsOfInterest = platform::kKeyEventsMask, .tappingProcess = 200},
                    [](const platform::KeyEvent& event) {
                        return event.keyCode == keycode::kFunction ? platform::TapVerdict::swallow
                                                                   : platform::TapVerdict::pass;
                    });
            m_keys.time.advance(0.5);
        }
    }

    tests::KeysFixture m_keys;
    FnKey m_key{m_keys.shortcuts, m_keys.workspace};
    QStringList m_notices;
};

// The 21 passes use up ten re-creations without a taker being named yet. The two seconds after
// them find the blocker in front again with nothing left to spend: the count stays at ten and the
// taker appears.
TEST_F(FnKeyPriorityTest, TenRecreationsAMinuteThenTheTakerIsNamed)
{
    blockerKeepsComingBack(10.5);
    EXPECT_EQ(m_key.recentReassertCount(), 10u);
    EXPECT_FALSE(m_key.fnTaker());
    blockerKeepsComingBack(2);
    ASSERT_TRUE(m_key.fnTaker());
    EXPECT_EQ(m_key.fnTaker()->pid, 200);
    EXPECT_EQ(m_key.recentReassertCount(), 10u) << "no more re-creations";

    // fn held and swallowed by the taker: two ticks of the watch give one notice, once.
    m_keys.desktop.postKey(m_keys.flags(keycode::kFunction, kFunction));
    m_keys.time.advance(0.5);
    EXPECT_EQ(m_notices, QStringList{"Willow Voice"});
    m_keys.desktop.postKey(m_keys.flags(keycode::kFunction, 0));
    // A second press, watched for twice as long, adds no notice: the user is told once, not at
    // each press.
    m_keys.desktop.postKey(m_keys.flags(keycode::kFunction, kFunction));
    m_keys.time.advance(1);
    EXPECT_EQ(m_notices.size(), 1);
}

// Each step of the priority keeping goes to the debug log, naming the other application.
TEST_F(FnKeyPriorityTest, EachStepReachesTheDebugLog)
{
    // Opened before the first foreign tap, so the record includes the first re-creation.
    testing::DebugLogRecord log;
    // The same course as 10.5 seconds followed by 2: ten re-creations, then a named taker.
    blockerKeepsComingBack(12.5);
    ASSERT_TRUE(m_key.fnTaker());
    m_keys.desktop.postKey(m_keys.flags(keycode::kFunction, kFunction));
    m_keys.time.advance(0.5);
    ASSERT_EQ(m_notices.size(), 1);

    const QStringList lines = log.lines();
    struct Step
    {
        const char* line;
        qsizetype times;
    };
    const Step steps[] = {
        // Once for each of the ten re-creations a minute allows.
        {"fn: Willow Voice's key tap was ahead of ours, moving ours back to the front", 10},
        {"fn: Willow Voice keeps taking fn back", 1},
        {"fn: an fn press went to Willow Voice instead of us, telling the user", 1},
    };
    qsizetype written = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        EXPECT_EQ(lines.count(QString::fromUtf8(step.line)), step.times);
        written += step.times;
    }
    // The steps add up to 10 + 1 + 1 = 12 lines. Comparing that with the whole log makes an extra
    // line of any wording fail too, which the counts by text would miss.
    EXPECT_EQ(lines.size(), written) << lines.join(u'\n').toStdString();
}

TEST_F(FnKeyPriorityTest, AWakeRefillsTheBudgetAndAHeldKeyDelaysTheRecreation)
{
    // The budget has to be spent first, or a count of 0 after the wake would prove nothing.
    blockerKeepsComingBack(10.5);
    EXPECT_EQ(m_key.recentReassertCount(), 10u);
    m_keys.sessionEvents.announce(platform::SessionEvents::Event::DidWake);
    m_keys.time.runPending();
    EXPECT_EQ(m_key.recentReassertCount(), 0u);

    // This sets the state of the keys as held down, without posting an event. Three seconds with a
    // foreign tap in front would otherwise bring re-creations, as the earlier loop shows.
    m_keys.desktop.setPhysicalModifierFlags(kFunction);
    m_keys.desktop.addForeignTap(
        {.eventsOfInterest = platform::kKeyEventsMask, .tappingProcess = 200});
    m_keys.time.advance(3);
    EXPECT_EQ(m_key.recentReassertCount(), 0u) << "fn is held: the tap is not made again";
}

TEST_F(FnKeyPriorityTest, WithoutFnInTheTalkKeyNothingActs)
{
    blockerKeepsComingBack(12.5);
    // The taker has to be named before the talk key changes; otherwise the last expectation would
    // hold from the start.
    ASSERT_TRUE(m_key.fnTaker());
    m_keys.shortcuts.setCurrent(ShortcutKind::talk, Shortcut::defaultTalk());
    m_keys.time.advance(1);
    EXPECT_FALSE(m_key.fnTaker());
}

} // namespace
} // namespace quillon::input
