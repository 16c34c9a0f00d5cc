// Recording a new shortcut: the candidates key events make, the validation of each kind, the
// stores and resets.
#include "input/ShortcutCapture.h"

#include "KeysFixture.h"
#include "input/HotKey.h"
#include "services/L.h"

#include <gtest/gtest.h>

namespace quillon::input {
namespace {

using namespace modifier;
using platform::KeyEvent;

// The capture under test and two live hot keys share one Shortcuts object inside the fixture. Key
// events go in through the simulated windows, which is where a running capture listens, and
// results are read back from the shortcuts, the error, the live text and the registration of the
// hot keys.
class ShortcutCaptureTest : public ::testing::Test
{
protected:
    void press(const std::vector<KeyEvent>& events)
    {
        for (const KeyEvent& event : events)
            m_keys.windows.post(event);
    }
    // Flattens the optional error to its text, so one comparison covers both which error appeared
    // and that none did.
    std::optional<QString> errorText() const
    {
        return m_capture.error() ? std::optional(m_capture.error()->text) : std::nullopt;
    }

    // Declared first because the hot keys and the capture take references to its shortcuts;
    // members are destroyed in reverse order, so it outlives them.
    tests::KeysFixture m_keys;
    // The shortcut is read through a function at the time of the call, so the hot key follows a
    // newly stored value without being rebuilt.
    HotKey m_toggle{HotKey::Id::toggle, [this] { return m_keys.shortcuts.toggle(); }, [] {},
                    m_keys.shortcuts};
    HotKey m_pasteLast{HotKey::Id::pasteLast, [this] { return m_keys.shortcuts.pasteLast(); },
                       [] {}, m_keys.shortcuts};
    ShortcutCapture m_capture{m_keys.shortcuts};
};

TEST_F(ShortcutCaptureTest, TalkCandidates)
{
    struct Case
    {
        const char* name;
        std::vector<KeyEvent> events;
        std::optional<Shortcut> stored;
        std::optional<QString> error;
    };
    tests::KeysFixture& k = m_keys;
    // A modifier-only candidate is settled on release: flags of 0 mean that the last modifier went
    // up. One side key alone keeps its side (61), while both commands together give a shortcut
    // with no side. F6 arrives with the fn flag set but is stored with modifiers 0. Key code 0 in
    // the shift-A case is a real key, not a missing one.
    const Case cases[] = {
        {"right option alone",
         {k.flags(61, kOption | kRightOption), k.flags(61, 0)},
         Shortcut{kOption, std::nullopt, 61},
         std::nullopt},
        {"both commands",
         {k.flags(55, kCommand | kLeftCommand),
          k.flags(54, kCommand | kLeftCommand | kRightCommand),
          k.flags(54, kCommand | kLeftCommand), k.flags(55, 0)},
         Shortcut{kCommand, std::nullopt, std::nullopt},
         std::nullopt},
        {"shift-A",
         {k.flags(56, kShift | kLeftShift), k.down(0, kShift | kLeftShift)},
         std::nullopt,
         L("main.key.invalidTalk")},
        {"F6 alone",
         {k.down(97, kFunction)},
         Shortcut{0, std::uint16_t(97), std::nullopt},
         std::nullopt},
        {"fn alone", {k.flags(63, kFunction), k.flags(63, 0)}, Shortcut::fnKey(), std::nullopt},
        {"Escape alone cancels", {k.down(keycode::kEscape)}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so each starts from the default. Otherwise the shortcut
        // stored by "both commands" would still differ from the default in the shift-A case, and
        // the check for an unchanged value would fail.
        m_keys.shortcuts.setCurrent(ShortcutKind::talk, Shortcut::defaultTalk());
        m_capture.begin(ShortcutKind::talk);
        press(c.events);
        EXPECT_EQ(m_keys.shortcuts.talk() != Shortcut::defaultTalk(), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(m_keys.shortcuts.talk(), *c.stored);
            // Reads the saved setting by its key, so the test covers what was written and not just
            // the current value in memory.
            EXPECT_EQ(Shortcuts::load("talkShortcut"), *c.stored);
        }
        EXPECT_EQ(errorText(), c.error);
        EXPECT_EQ(m_capture.active().has_value(), c.error.has_value())
            << "a refusal keeps capturing";
        // Ends the capture that a refusal leaves running, before the next case begins its own.
        m_capture.stop();
    }
}

TEST_F(ShortcutCaptureTest, ToggleAndPasteLastCandidates)
{
    struct Case
    {
        const char* name;
        ShortcutKind kind;
        std::vector<KeyEvent> events;
        std::optional<QString> error;
    };
    tests::KeysFixture& k = m_keys;
    // The order matters, as nothing is restored between cases: the clash with paste-last needs its
    // default, ⌃⌥V, which the command-Escape case then replaces. Fn does not count as a modifier
    // that makes R acceptable, and Escape cancels only when pressed without modifiers.
    const Case cases[] = {
        {"R alone", ShortcutKind::toggle, {k.down(15)}, L("main.key.invalidToggle")},
        {"fn-R", ShortcutKind::toggle, {k.down(15, kFunction)}, L("main.key.invalidToggle")},
        {"option alone on release",
         ShortcutKind::toggle,
         {k.flags(58, kOption | kLeftOption), k.flags(58, 0)},
         L("main.key.needKey")},
        {"the paste-last combination",
         ShortcutKind::toggle,
         {k.down(9, kControl | kOption)},
         L("main.key.same")},
        {"command-Escape is validated",
         ShortcutKind::pasteLast,
         {k.down(53, kCommand)},
         std::nullopt},
        {"F6 alone", ShortcutKind::toggle, {k.down(97, kFunction)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_capture.begin(c.kind);
        press(c.events);
        EXPECT_EQ(errorText(), c.error);
        m_capture.stop();
    }
    // The four refusals stored nothing, so these are the values of the two accepted cases. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(m_keys.shortcuts.toggle(), (Shortcut{0, std::uint16_t(97), std::nullopt}));
    EXPECT_EQ(m_keys.shortcuts.pasteLast(), (Shortcut{kCommand, std::uint16_t(53), std::nullopt}));
    EXPECT_TRUE(m_toggle.isRegistered());
}

TEST_F(ShortcutCaptureTest, ARefusedKeyThenReleasingTheModifiersStoresTheCombination)
{
    m_capture.begin(ShortcutKind::talk);
    // Option, then command, then R makes ⌥⌘R, the default toggle shortcut, so it is refused as a
    // duplicate while the modifiers stay held.
    press({m_keys.flags(58, kOption | kLeftOption),
           m_keys.flags(55, kOption | kCommand | kLeftOption | kLeftCommand),
           m_keys.down(15, kOption | kCommand)});
    EXPECT_EQ(errorText(), L("main.key.same"));
    EXPECT_EQ(m_capture.live(), "⌥⌘");
    // Command goes up first and leaves option alone for a moment. The stored value still has both,
    // so the candidate is the full set that was held and not what remained before the last
    // release.
    press({m_keys.flags(55, kOption | kLeftOption), m_keys.flags(58, 0)});
    EXPECT_EQ(m_keys.shortcuts.talk(), (Shortcut{kOption | kCommand, std::nullopt, std::nullopt}));
    EXPECT_FALSE(m_capture.active());
}

TEST_F(ShortcutCaptureTest, CapturingStandsTheHotKeysDownAndATakenOneIsRefused)
{
    m_capture.begin(ShortcutKind::toggle);
    EXPECT_TRUE(m_keys.shortcuts.isCapturing());
    // With the hot key down, its own combination can reach the capture as ordinary key events.
    EXPECT_FALSE(m_toggle.isRegistered());
    // Only the desktop knows that this combination is taken. It passes validation and fails when
    // it is registered.
    m_keys.desktop.setHotKeyTaken(17, kControl | kOption, true);
    press({m_keys.down(17, kControl | kOption)});
    EXPECT_EQ(errorText(), L("main.key.taken"));
    // Unlike a validation error, a failed registration ends the capture, though its error text
    // stays readable.
    EXPECT_FALSE(m_capture.active());
    EXPECT_EQ(m_keys.shortcuts.toggle(), Shortcut::defaultToggle());
    EXPECT_TRUE(m_toggle.isRegistered()) << "the previous shortcut is registered again";
    EXPECT_FALSE(m_keys.shortcuts.isCapturing());
}

TEST_F(ShortcutCaptureTest, TheWindowsKeysAreSwallowedOnlyWhileCapturing)
{
    m_capture.begin(ShortcutKind::talk);
    // The result of post() tells whether the event was swallowed. R without modifiers does not end
    // the capture, so its release and the cancelling Escape are swallowed too.
    EXPECT_TRUE(m_keys.windows.post(m_keys.down(15)));
    EXPECT_TRUE(m_keys.windows.post(m_keys.up(15)));
    EXPECT_TRUE(m_keys.windows.post(m_keys.down(keycode::kEscape)));
    EXPECT_FALSE(m_capture.active());
    EXPECT_FALSE(m_keys.windows.post(m_keys.down(15))) << "the windows have their keys back";
    // The capture has removed its key monitor; one left behind would go on listening after the
    // cancel.
    EXPECT_EQ(m_keys.windows.monitorCount(), 0u);
}

TEST_F(ShortcutCaptureTest, AWindowLosingTheFocusEndsTheCapture)
{
    int changes = 0;
    const NotificationObservation observation = m_capture.observe([&] { ++changes; });
    m_capture.begin(ShortcutKind::toggle);
    ASSERT_FALSE(m_toggle.isRegistered());
    m_keys.windows.post(m_keys.flags(59, kControl | kLeftControl));
    EXPECT_EQ(m_capture.live(),
              (Shortcut{kControl, std::nullopt, keycode::kLeftControl}.displayText()));
    m_keys.windows.resignKeyWindow();
    EXPECT_FALSE(m_capture.active());
    EXPECT_TRUE(m_capture.live().isEmpty());
    EXPECT_FALSE(m_keys.shortcuts.isCapturing());
    EXPECT_TRUE(m_toggle.isRegistered()) << "the hot keys register again";
    EXPECT_EQ(m_keys.shortcuts.toggle(), Shortcut::defaultToggle());
    EXPECT_EQ(changes, 3) << "begin, the live text, the stop";
    m_keys.windows.resignKeyWindow();
    EXPECT_EQ(changes, 3) << "an ended capture hears no more of the windows";
}

TEST_F(ShortcutCaptureTest, ResetsWhenTheDefaultIsHeldElsewhere)
{
    const Shortcut f6{0, std::uint16_t(97), std::nullopt};
    const Shortcut f7{0, std::uint16_t(98), std::nullopt};
    // Both shortcuts are moved off their defaults first, or a reset that did nothing would look
    // the same as one that worked.
    ASSERT_TRUE(ShortcutCapture::setToggle(m_keys.shortcuts, f6));
    ASSERT_TRUE(ShortcutCapture::setPasteLast(m_keys.shortcuts, f7));
    m_keys.desktop.setHotKeyTaken(15, kOption | kCommand, true);
    m_keys.desktop.setHotKeyTaken(9, kControl | kOption, true);

    // The two resets treat a taken default differently: toggle keeps F6, while paste-last saves
    // ⌃⌥V and is left without a registered hot key.
    m_capture.reset(ShortcutKind::toggle);
    EXPECT_EQ(m_keys.shortcuts.toggle(), f6) << "the old toggle shortcut stays";
    m_capture.reset(ShortcutKind::pasteLast);
    EXPECT_EQ(m_keys.shortcuts.pasteLast(), Shortcut::defaultPasteLast()) << "stored all the same";
    EXPECT_FALSE(m_pasteLast.isRegistered());
}

} // namespace
} // namespace quillon::input
