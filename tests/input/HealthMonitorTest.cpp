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

// The checks run as pending work in virtual time, so a test asks for one, calls runPending() and
// then reads the report. m_published counts the reports handed out, which can be fewer than the
// checks started.
class HealthMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_monitor.onReportChanged = [this](const HealthReport&) { ++m_published; };
    }

    tests::KeysFixture m_keys;
    HealthMonitor m_monitor{m_keys.shortcuts, m_keys.workspace};
    int m_published = 0;
};

// No pending work runs between the calls, so all ten requests fall while the first check is
// unfinished. They merge into a single follow-up: 1 + 1 = 2 checks instead of 11.
TEST_F(HealthMonitorTest, TenRequestsDuringACheckGiveExactlyOneMore)
{
    m_monitor.refresh(false);
    for (int i = 0; i < 10; ++i)
        m_monitor.refresh(false);
    m_keys.time.runPending();
    EXPECT_EQ(m_monitor.checksStarted(), 2);
    EXPECT_EQ(m_published, 0) << "the neutral report did not change";
}

TEST_F(HealthMonitorTest, ALaunchIsSeenAtOnceAndACaptureHidesTheConflicts)
{
    // With fn as the talk key, an application that also uses fn counts as a conflict.
    m_keys.shortcuts.setCurrent(ShortcutKind::talk, Shortcut::fnKey());
    m_monitor.start();
    m_keys.time.runPending();
    EXPECT_FALSE(m_monitor.report().talkConflictApp);

    // Only pending work runs after the launch and the clock stands still, so the periodic tick
    // cannot be what finds the application.
    m_keys.workspace.launch({.bundleId = "com.electron.wispr-flow", .pid = 9, .localizedName = "Wispr Flow"});
    m_keys.time.runPending();
    EXPECT_EQ(m_monitor.report().talkConflictApp, "Wispr Flow") << "without waiting for the cache";
    // The check made by start() published nothing; the one publication is the conflict appearing.
    EXPECT_EQ(m_published, 1);

    // A shortcut with neither a key code nor a button cannot register, which gives the report its
    // failed paste-last key. The object has to stay alive for the checks that follow.
    HotKey pasteLast(HotKey::Id::pasteLast, [] { return Shortcut{0, std::nullopt, std::nullopt}; },
                     [] {}, m_keys.shortcuts);
    // A capture takes both findings out of the report, and its end brings both back, though
    // neither the application nor the key has changed meanwhile.
    m_keys.shortcuts.setCapturing(true);
    m_keys.time.runPending();
    EXPECT_FALSE(m_monitor.report().talkConflictApp);
    EXPECT_FALSE(m_monitor.report().pasteLastTaken);
    m_keys.shortcuts.setCapturing(false);
    m_keys.time.runPending();
    EXPECT_EQ(m_monitor.report().talkConflictApp, "Wispr Flow");
    EXPECT_TRUE(m_monitor.report().pasteLastTaken) << "a paste-last key that did not register";

    // The value is stored before the notification goes out, so the check it sets off already reads
    // the talk key as off.
    m_keys.store->setBool("fnHotkey", false);
    m_keys.center.post(notification::kSettingsChanged);
    m_keys.time.runPending();
    EXPECT_FALSE(m_monitor.report().talkConflictApp) << "the talk key is off";
}

// Eleven seconds off screen leave only the check made by start(). Ten seconds on screen add two, 1
// + 2 = 3, and after stop() the count stands still although the window is still on screen.
TEST_F(HealthMonitorTest, TheTickChecksOnlyWhileTheWindowIsOnScreen)
{
    bool onScreen = false;
    m_monitor.sources.mainWindowOnScreen = [&] { return onScreen; };
    m_monitor.start();
    m_keys.time.advance(11);
    EXPECT_EQ(m_monitor.checksStarted(), 1);
    onScreen = true;
    m_keys.time.advance(10);
    EXPECT_EQ(m_monitor.checksStarted(), 3);
    m_monitor.stop();
    m_keys.time.advance(10);
    EXPECT_EQ(m_monitor.checksStarted(), 3);
}

// Back from the desktop's settings, where the user allowed the microphone: the program becoming
// the active application checks at once, also while the tick waits for the window to be seen.
TEST_F(HealthMonitorTest, TheProgramBecomingActiveChecksAtOnce)
{
    bool microphone = false;
    m_monitor.sources.microphoneReady = [&] { return microphone; };
    m_monitor.start();
    m_keys.time.runPending();
    // The microphone has to be reported as missing first, so that the later change can only come
    // from the notification.
    ASSERT_FALSE(m_monitor.report().mic);

    microphone = true;
    m_keys.center.post(notification::kApplicationBecameActive);
    m_keys.time.runPending();
    EXPECT_TRUE(m_monitor.report().mic);

    m_monitor.stop();
    m_keys.center.post(notification::kApplicationBecameActive);
    m_keys.time.runPending();
    // The two checks are the one from start() and the one from the first notification.
    EXPECT_EQ(m_monitor.checksStarted(), 2) << "a stopped monitor checks nothing";
}

TEST_F(HealthMonitorTest, AWaylandSessionGetsTheNotice)
{
    m_keys.desktop.setAvailability(platform::InputEvents::Availability::needsX11Session);
    m_monitor.refresh(false);
    m_keys.time.runPending();
    // Compared through the text key, so the test does not depend on the wording or the language.
    EXPECT_EQ(m_monitor.report().keysNotice, L("main.key.needsX11"));
}

TEST_F(HealthMonitorTest, ThePermissionsAreTheDesktopsReadingsAtEachCheck)
{
    bool microphone = false;
    bool accessibility = false;
    m_monitor.sources.microphoneReady = [&] { return microphone; };
    m_monitor.sources.accessibilityOn = [&] { return accessibility; };
    m_monitor.refresh(false);
    m_keys.time.runPending();
    EXPECT_FALSE(m_monitor.report().mic);
    EXPECT_FALSE(m_monitor.report().ax);
    // No source was set for the screen permission, and the report then counts it as given.
    EXPECT_TRUE(m_monitor.report().screen);

    // Switched on in the desktop's settings: the next check reports it, also during a capture.
    accessibility = true;
    // A capture hides conflicts, not permissions, so the accessibility change still gets through.
    m_keys.shortcuts.setCapturing(true);
    m_monitor.refresh(false);
    m_keys.time.runPending();
    EXPECT_FALSE(m_monitor.report().mic);
    EXPECT_TRUE(m_monitor.report().ax);
    // One publication for the permissions found missing, one for accessibility switched on.
    EXPECT_EQ(m_published, 2);
}

TEST(MicDevices, FollowsConnectionsAndPublishesOnlyChanges)
{
    tests::KeysFixture keys;
    platform::sim::SimMicrophone microphone;
    MicDevices mics(microphone);
    int changes = 0;
    mics.onChanged = [&] { ++changes; };
    // Before the first scan there is no default device, and the name is a dash, not an empty
    // string.
    EXPECT_EQ(mics.defaultName(), "—");

    mics.observe();
    keys.time.runPending();
    ASSERT_EQ(mics.devices().size(), 1u);
    EXPECT_EQ(mics.defaultName(), "Sim Microphone");
    mics.observe();
    keys.time.runPending();
    EXPECT_EQ(changes, 1) << "a rescan with nothing new publishes nothing";

    // Nothing asks for a rescan here: the observer set up by observe() has to notice the change.
    // The default follows the second argument, and the list keeps the desktop's order.
    microphone.setDevices({{"usb", "USB Mic"}, {"sim-mic", "Sim Microphone"}}, "usb");
    keys.time.runPending();
    EXPECT_EQ(mics.devices(), (std::vector<MicDevices::Device>{{"usb", "USB Mic"},
                                                               {"sim-mic", "Sim Microphone"}}));
    EXPECT_EQ(mics.defaultName(), "USB Mic");
    // With the last device gone, the name returns to the dash instead of keeping the old default.
    microphone.setDevices({}, {});
    keys.time.runPending();
    EXPECT_TRUE(mics.devices().empty());
    EXPECT_EQ(mics.defaultName(), "—");
}

} // namespace
} // namespace quillon::input
