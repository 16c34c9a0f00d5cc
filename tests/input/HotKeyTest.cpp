// Global hot keys and the mouse talk key on the simulated desktop.
#include "input/HotKey.h"
#include "input/MouseTalkKey.h"

#include "KeysFixture.h"

#include <gtest/gtest.h>

namespace quillon::input {
namespace {

using namespace modifier;
using platform::PointerEvent;
using platform::TapVerdict;

TEST(HotKey, EachKeyRunsItsOwnActionAndStandsDownDuringACapture)
{
    tests::KeysFixture keys;
    int toggles = 0;
    int pastes = 0;
    // The shortcut is passed as a function, so the key can ask for the current one again whenever
    // it registers.
    HotKey toggle(
        HotKey::Id::toggle, [&] { return keys.shortcuts.toggle(); }, [&] { ++toggles; },
        keys.shortcuts);
    HotKey pasteLast(
        HotKey::Id::pasteLast, [&] { return keys.shortcuts.pasteLast(); }, [&] { ++pastes; },
        keys.shortcuts);
    // Each id has its own static entry that leads to the living object.
    EXPECT_EQ(HotKey::toggleKey(), &toggle);
    EXPECT_EQ(HotKey::pasteLastKey(), &pasteLast);
    ASSERT_TRUE(toggle.isRegistered());

    keys.desktop.postKey(keys.down(15, kOption | kCommand));
    keys.desktop.postKey(keys.down(9, kControl | kOption));
    keys.desktop.postKey(keys.down(9, kControl | kOption));
    // The actions are counted only after the pending work has run.
    keys.time.runPending();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(pastes, 2);

    keys.shortcuts.setCapturing(true);
    // The registration ends inside setCapturing(), with no pending work run in between. The
    // combination then passes through, so it can be recorded as a new shortcut.
    EXPECT_FALSE(toggle.isRegistered());
    EXPECT_EQ(keys.desktop.postKey(keys.down(15, kOption | kCommand)), TapVerdict::pass);
    keys.shortcuts.setCapturing(false);
    EXPECT_TRUE(toggle.isRegistered());
}

TEST(HotKey, ModifiersOnlyNeverRegisterAndATakenOneReportsSo)
{
    tests::KeysFixture keys;
    // Set before the key is built, because the constructor already tries to register.
    keys.desktop.setHotKeyTaken(15, kOption | kCommand, true);
    HotKey toggle(
        HotKey::Id::toggle, [&] { return keys.shortcuts.toggle(); }, [] {}, keys.shortcuts);
    EXPECT_FALSE(toggle.isRegistered());
    // Modifiers with neither a key code nor a button are refused whether or not another program
    // holds the combination.
    EXPECT_FALSE(toggle.registerShortcut({kOption | kCommand, std::nullopt, std::nullopt}));
    EXPECT_EQ(keys.desktop.registeredHotKeyCount(), 0u);
    // fn never reaches the registration.
    EXPECT_TRUE(toggle.registerShortcut({kFunction | kControl, std::uint16_t(96), std::nullopt}));
    // The press carries control alone. That it is swallowed shows the key was registered as
    // control with 96, the fn bit left out.
    EXPECT_EQ(keys.desktop.postKey(keys.down(96, kControl)), TapVerdict::swallow);
}

class MouseTalkKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each entry carries the virtual time, so one comparison checks both the order and the
        // moment. QString::number keeps six significant digits, which hides rounding from the
        // added steps: 5.1 stays "5.1".
        m_key.onStart = [this] { m_log.push_back("start@" + QString::number(m_keys.time.now())); };
        m_key.onStop = [this] { m_log.push_back("stop@" + QString::number(m_keys.time.now())); };
        m_key.isRecording = [this] { return m_recording; };
    }
    // The time is absolute, counted from the start of the test, so calls have to come in rising
    // order. Pending work runs before the clock moves again, so a callback logs the time of its
    // own event.
    TapVerdict post(double at, PointerEvent::Type type, int button)
    {
        m_keys.time.advance(at - m_keys.time.now());
        const TapVerdict verdict = m_keys.desktop.postPointer({.type = type, .button = button});
        m_keys.time.runPending();
        return verdict;
    }
    void choose(qint64 button)
    {
        // Stored first, then announced: the key reads the setting when the notification arrives.
        m_keys.store->setInteger("mouseTalkButton", button);
        m_keys.center.post(notification::kMouseTalkKeyChanged);
    }

    tests::KeysFixture m_keys;
    MouseTalkKey m_key{m_keys.desktop, m_keys.center};
    QStringList m_log;
    bool m_recording = false;
};

TEST_F(MouseTalkKeyTest, PressStartsAtOnceAndOnlyAHoldStops)
{
    m_key.start();
    EXPECT_FALSE(m_key.hasTap()) << "off by default";
    choose(2);
    ASSERT_TRUE(m_key.hasTap());
    using T = PointerEvent::Type;
    EXPECT_EQ(post(0, T::buttonDown, 2), TapVerdict::swallow);
    // Movement with the button held is swallowed as well, not just the press and the release.
    EXPECT_EQ(post(0.2, T::dragged, 2), TapVerdict::swallow);
    EXPECT_EQ(post(2, T::buttonUp, 2), TapVerdict::swallow);
    // Two seconds count as a hold, so the release stops. The 0.3 second click below does not.
    EXPECT_EQ(m_log, (QStringList{"start@0", "stop@2"}));

    m_log.clear();
    post(3, T::buttonDown, 2);
    post(3.3, T::buttonUp, 2);
    EXPECT_EQ(m_log, QStringList{"start@3"}) << "a short click leaves it running";
    // Set by hand, since the start callback only writes to the log. With a recording running, the
    // press starts nothing and its release stops even after 0.1 seconds.
    m_recording = true;
    post(5, T::buttonDown, 2);
    post(5.1, T::buttonUp, 2);
    EXPECT_EQ(m_log, (QStringList{"start@3", "stop@5.1"}));
    EXPECT_EQ(post(6, T::buttonDown, 3), TapVerdict::pass) << "the back button is not the talk key";
}

TEST_F(MouseTalkKeyTest, ChangingTheButtonAndSwitchingOffWhileHeld)
{
    m_keys.store->setInteger("mouseTalkButton", 3);
    m_key.start();
    using T = PointerEvent::Type;
    // The change takes effect on the running key: button 3 passes at once and button 4 is
    // swallowed, without another start().
    choose(4);
    EXPECT_EQ(post(0, T::buttonDown, 3), TapVerdict::pass);
    EXPECT_EQ(post(0.1, T::buttonDown, 4), TapVerdict::swallow);
    // Off arrives between the press and the release. The tap goes away, so the release at 1 passes
    // through and the log keeps a start without a stop.
    choose(0);
    EXPECT_FALSE(m_key.hasTap());
    EXPECT_EQ(post(1, T::buttonUp, 4), TapVerdict::pass);
    EXPECT_EQ(m_log, QStringList{"start@0.1"}) << "no stop once switched off";

    // 1 and 5 lie on either side of the accepted buttons 2, 3 and 4 used in these tests.
    for (const qint64 raw : {1, 5})
        EXPECT_FALSE(MouseTalkKey::buttonFromRawValue(raw));
    // A stored number that names no button reads as off.
    m_keys.store->setInteger("mouseTalkButton", 5);
    EXPECT_EQ(MouseTalkKey::chosenButton(), MouseTalkKey::Button::off);
}

} // namespace
} // namespace quillon::input
