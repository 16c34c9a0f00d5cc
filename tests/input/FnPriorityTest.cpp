// The fn priority rules: the scenarios of the diagnostic, the re-creation budget, the taker and
// its one notice.
#include "input/FnPriorityCheck.h"

#include "KeysFixture.h"
#include "input/FnKey.h"
#include "input/FnPriority.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quillon::input {
namespace {

using namespace modifier;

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
    EXPECT_FALSE(quittableApp(1, 1, running, helperPath, home));
}

class FnKeyPriorityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        keys.shortcuts.setCurrent(ShortcutKind::talk, Shortcut::fnKey());
        keys.workspace.launch({.bundleId = "com.seewillow.WillowMac",
                               .pid = 200,
                               .localizedName = "Willow Voice",
                               .bundlePath = "/Applications/Willow Voice.app"});
        key.onFnTaken = [this](const platform::RunningApplication& taker) {
            notices.push_back(taker.localizedName);
        };
        key.start();
        ASSERT_TRUE(key.hasTap());
    }
    // Another tool's tap that puts itself in front again every half second.
    void blockerKeepsComingBack(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.5) {
            if (keys.desktop.tapList().front().tappingProcess != 200)
                keys.desktop.addForeignTap(
                    {.eventsOfInterest = platform::kKeyEventsMask, .tappingProcess = 200},
                    [](const platform::KeyEvent& event) {
                        return event.keyCode == keycode::kFunction ? platform::TapVerdict::swallow
                                                                   : platform::TapVerdict::pass;
                    });
            keys.time.advance(0.5);
        }
    }

    tests::KeysFixture keys;
    FnKey key{keys.shortcuts, keys.workspace};
    QStringList notices;
};

TEST_F(FnKeyPriorityTest, TenRecreationsAMinuteThenTheTakerIsNamed)
{
    blockerKeepsComingBack(10.5);
    EXPECT_EQ(key.recentReassertCount(), 10u);
    EXPECT_FALSE(key.fnTaker());
    blockerKeepsComingBack(2);
    ASSERT_TRUE(key.fnTaker());
    EXPECT_EQ(key.fnTaker()->pid, 200);
    EXPECT_EQ(key.recentReassertCount(), 10u) << "no more re-creations";

    // fn held and swallowed by the taker: two ticks of the watch give one notice, once.
    keys.desktop.postKey(keys.flags(keycode::kFunction, kFunction));
    keys.time.advance(0.5);
    EXPECT_EQ(notices, QStringList{"Willow Voice"});
    keys.desktop.postKey(keys.flags(keycode::kFunction, 0));
    keys.desktop.postKey(keys.flags(keycode::kFunction, kFunction));
    keys.time.advance(1);
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(FnKeyPriorityTest, AWakeRefillsTheBudgetAndAHeldKeyDelaysTheRecreation)
{
    blockerKeepsComingBack(10.5);
    EXPECT_EQ(key.recentReassertCount(), 10u);
    keys.sessionEvents.announce(platform::SessionEvents::Event::DidWake);
    keys.time.runPending();
    EXPECT_EQ(key.recentReassertCount(), 0u);

    keys.desktop.setPhysicalModifierFlags(kFunction);
    keys.desktop.addForeignTap(
        {.eventsOfInterest = platform::kKeyEventsMask, .tappingProcess = 200});
    keys.time.advance(3);
    EXPECT_EQ(key.recentReassertCount(), 0u) << "fn is held: the tap is not made again";
}

TEST_F(FnKeyPriorityTest, WithoutFnInTheTalkKeyNothingActs)
{
    blockerKeepsComingBack(12.5);
    ASSERT_TRUE(key.fnTaker());
    keys.shortcuts.setCurrent(ShortcutKind::talk, Shortcut::defaultTalk());
    keys.time.advance(1);
    EXPECT_FALSE(key.fnTaker());
}

} // namespace
} // namespace quillon::input
