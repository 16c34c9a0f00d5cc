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

class ShortcutCaptureTest : public ::testing::Test
{
protected:
    void press(const std::vector<KeyEvent>& events)
    {
        for (const KeyEvent& event : events)
            keys.windows.post(event);
    }
    std::optional<QString> errorText() const
    {
        return capture.error() ? std::optional(capture.error()->text) : std::nullopt;
    }

    tests::KeysFixture keys;
    HotKey toggle{HotKey::Id::toggle, [this] { return keys.shortcuts.toggle(); }, [] {},
                  keys.shortcuts};
    HotKey pasteLast{HotKey::Id::pasteLast, [this] { return keys.shortcuts.pasteLast(); }, [] {},
                     keys.shortcuts};
    ShortcutCapture capture{keys.shortcuts};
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
    tests::KeysFixture& k = keys;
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
        keys.shortcuts.setCurrent(ShortcutKind::talk, Shortcut::defaultTalk());
        capture.begin(ShortcutKind::talk);
        press(c.events);
        EXPECT_EQ(keys.shortcuts.talk() != Shortcut::defaultTalk(), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(keys.shortcuts.talk(), *c.stored);
            EXPECT_EQ(Shortcuts::load("talkShortcut"), *c.stored);
        }
        EXPECT_EQ(errorText(), c.error);
        EXPECT_EQ(capture.active().has_value(), c.error.has_value()) << "a refusal keeps capturing";
        capture.stop();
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
    tests::KeysFixture& k = keys;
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
        capture.begin(c.kind);
        press(c.events);
        EXPECT_EQ(errorText(), c.error);
        capture.stop();
    }
    EXPECT_EQ(keys.shortcuts.toggle(), (Shortcut{0, std::uint16_t(97), std::nullopt}));
    EXPECT_EQ(keys.shortcuts.pasteLast(), (Shortcut{kCommand, std::uint16_t(53), std::nullopt}));
    EXPECT_TRUE(toggle.isRegistered());
}

TEST_F(ShortcutCaptureTest, ARefusedKeyThenReleasingTheModifiersStoresTheCombination)
{
    capture.begin(ShortcutKind::talk);
    press({keys.flags(58, kOption | kLeftOption),
           keys.flags(55, kOption | kCommand | kLeftOption | kLeftCommand),
           keys.down(15, kOption | kCommand)});
    EXPECT_EQ(errorText(), L("main.key.same"));
    EXPECT_EQ(capture.live(), "⌥⌘");
    press({keys.flags(55, kOption | kLeftOption), keys.flags(58, 0)});
    EXPECT_EQ(keys.shortcuts.talk(), (Shortcut{kOption | kCommand, std::nullopt, std::nullopt}));
    EXPECT_FALSE(capture.active());
}

TEST_F(ShortcutCaptureTest, CapturingStandsTheHotKeysDownAndATakenOneIsRefused)
{
    capture.begin(ShortcutKind::toggle);
    EXPECT_TRUE(keys.shortcuts.isCapturing());
    EXPECT_FALSE(toggle.isRegistered());
    keys.desktop.setHotKeyTaken(17, kControl | kOption, true);
    press({keys.down(17, kControl | kOption)});
    EXPECT_EQ(errorText(), L("main.key.taken"));
    EXPECT_FALSE(capture.active());
    EXPECT_EQ(keys.shortcuts.toggle(), Shortcut::defaultToggle());
    EXPECT_TRUE(toggle.isRegistered()) << "the previous shortcut is registered again";
    EXPECT_FALSE(keys.shortcuts.isCapturing());
}

TEST_F(ShortcutCaptureTest, TheWindowsKeysAreSwallowedOnlyWhileCapturing)
{
    capture.begin(ShortcutKind::talk);
    EXPECT_TRUE(keys.windows.post(keys.down(15)));
    EXPECT_TRUE(keys.windows.post(keys.up(15)));
    EXPECT_TRUE(keys.windows.post(keys.down(keycode::escape)));
    EXPECT_FALSE(capture.active());
    EXPECT_FALSE(keys.windows.post(keys.down(15))) << "the windows have their keys back";
    EXPECT_EQ(keys.windows.monitorCount(), 0u);
}

TEST_F(ShortcutCaptureTest, AWindowLosingTheFocusEndsTheCapture)
{
    int changes = 0;
    const NotificationObservation observation = capture.observe([&] { ++changes; });
    capture.begin(ShortcutKind::toggle);
    ASSERT_FALSE(toggle.isRegistered());
    keys.windows.post(keys.flags(59, control | leftControl));
    EXPECT_EQ(capture.live(),
              (Shortcut{control, std::nullopt, keycode::leftControl}.displayText()));
    keys.windows.resignKeyWindow();
    EXPECT_FALSE(capture.active());
    EXPECT_TRUE(capture.live().isEmpty());
    EXPECT_FALSE(keys.shortcuts.isCapturing());
    EXPECT_TRUE(toggle.isRegistered()) << "the hot keys register again";
    EXPECT_EQ(keys.shortcuts.toggle(), Shortcut::defaultToggle());
    EXPECT_EQ(changes, 3) << "begin, the live text, the stop";
    keys.windows.resignKeyWindow();
    EXPECT_EQ(changes, 3) << "an ended capture hears no more of the windows";
}

TEST_F(ShortcutCaptureTest, ResetsWhenTheDefaultIsHeldElsewhere)
{
    const Shortcut f6{0, std::uint16_t(97), std::nullopt};
    const Shortcut f7{0, std::uint16_t(98), std::nullopt};
    ASSERT_TRUE(ShortcutCapture::setToggle(keys.shortcuts, f6));
    ASSERT_TRUE(ShortcutCapture::setPasteLast(keys.shortcuts, f7));
    keys.desktop.setHotKeyTaken(15, kOption | kCommand, true);
    keys.desktop.setHotKeyTaken(9, kControl | kOption, true);

    capture.reset(ShortcutKind::toggle);
    EXPECT_EQ(keys.shortcuts.toggle(), f6) << "the old toggle shortcut stays";
    capture.reset(ShortcutKind::pasteLast);
    EXPECT_EQ(keys.shortcuts.pasteLast(), Shortcut::defaultPasteLast()) << "stored all the same";
    EXPECT_FALSE(pasteLast.isRegistered());
}

} // namespace
} // namespace quillon::input
