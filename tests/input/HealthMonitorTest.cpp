// The health report: checks that never overlap, conflicts hidden during a capture, launches seen
// at once, and only changes published; the microphone list following the devices.
#include "input/HealthMonitor.h"
#include "input/HotKey.h"
#include "input/MicDevices.h"

#include "KeysFixture.h"
#include "platform/sim/SimMicrophone.h"
#include "services/L.h"

#include <gtest/gtest.h>

namespace quillon::input {
namespace {

using namespace modifier;

class HealthMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        monitor.onReportChanged = [this](const HealthReport&) { ++published; };
    }

    tests::KeysFixture keys;
    HealthMonitor monitor{keys.shortcuts, keys.workspace};
    int published = 0;
};

TEST_F(HealthMonitorTest, TenRequestsDuringACheckGiveExactlyOneMore)
{
    monitor.refresh(false);
    for (int i = 0; i < 10; ++i)
        monitor.refresh(false);
    keys.time.runPending();
    EXPECT_EQ(monitor.checksStarted(), 2);
    EXPECT_EQ(published, 0) << "the neutral report did not change";
}

TEST_F(HealthMonitorTest, ALaunchIsSeenAtOnceAndACaptureHidesTheConflicts)
{
    keys.shortcuts.setCurrent(ShortcutKind::talk, Shortcut::fnKey());
    monitor.start();
    keys.time.runPending();
    EXPECT_FALSE(monitor.report().talkConflictApp);

    keys.workspace.launch({.bundleId = "com.electron.wispr-flow", .pid = 9, .localizedName = "Wispr Flow"});
    keys.time.runPending();
    EXPECT_EQ(monitor.report().talkConflictApp, "Wispr Flow") << "without waiting for the cache";
    EXPECT_EQ(published, 1);

    HotKey pasteLast(HotKey::Id::pasteLast, [] { return Shortcut{0, std::nullopt, std::nullopt}; },
                     [] {}, keys.shortcuts);
    keys.shortcuts.setCapturing(true);
    keys.time.runPending();
    EXPECT_FALSE(monitor.report().talkConflictApp);
    EXPECT_FALSE(monitor.report().pasteLastTaken);
    keys.shortcuts.setCapturing(false);
    keys.time.runPending();
    EXPECT_EQ(monitor.report().talkConflictApp, "Wispr Flow");
    EXPECT_TRUE(monitor.report().pasteLastTaken) << "a paste-last key that did not register";

    keys.store->setBool("fnHotkey", false);
    keys.center.post(notification::kSettingsChanged);
    keys.time.runPending();
    EXPECT_FALSE(monitor.report().talkConflictApp) << "the talk key is off";
}

TEST_F(HealthMonitorTest, TheTickChecksOnlyWhileTheWindowIsOnScreen)
{
    bool onScreen = false;
    monitor.sources.mainWindowOnScreen = [&] { return onScreen; };
    monitor.start();
    keys.time.advance(11);
    EXPECT_EQ(monitor.checksStarted(), 1);
    onScreen = true;
    keys.time.advance(10);
    EXPECT_EQ(monitor.checksStarted(), 3);
    monitor.stop();
    keys.time.advance(10);
    EXPECT_EQ(monitor.checksStarted(), 3);
}

TEST_F(HealthMonitorTest, AWaylandSessionGetsTheNotice)
{
    keys.desktop.setAvailability(platform::InputEvents::Availability::needsX11Session);
    monitor.refresh(false);
    keys.time.runPending();
    EXPECT_EQ(monitor.report().keysNotice, L("main.key.needsX11"));
}

TEST(MicDevices, FollowsConnectionsAndPublishesOnlyChanges)
{
    tests::KeysFixture keys;
    platform::sim::SimMicrophone microphone;
    MicDevices mics(microphone);
    int changes = 0;
    mics.onChanged = [&] { ++changes; };
    EXPECT_EQ(mics.defaultName(), "—");

    mics.observe();
    keys.time.runPending();
    ASSERT_EQ(mics.devices().size(), 1u);
    EXPECT_EQ(mics.defaultName(), "Sim Microphone");
    mics.observe();
    keys.time.runPending();
    EXPECT_EQ(changes, 1) << "a rescan with nothing new publishes nothing";

    microphone.setDevices({{"usb", "USB Mic"}, {"sim-mic", "Sim Microphone"}}, "usb");
    keys.time.runPending();
    EXPECT_EQ(mics.devices(), (std::vector<MicDevices::Device>{{"usb", "USB Mic"},
                                                               {"sim-mic", "Sim Microphone"}}));
    EXPECT_EQ(mics.defaultName(), "USB Mic");
    microphone.setDevices({}, {});
    keys.time.runPending();
    EXPECT_TRUE(mics.devices().empty());
    EXPECT_EQ(mics.defaultName(), "—");
}

} // namespace
} // namespace quillon::input
