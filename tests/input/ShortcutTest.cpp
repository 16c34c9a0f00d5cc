// The shortcut record: stored form, texts, menu key equivalents and the event rules.
#include "input/Shortcut.h"

#include "KeysFixture.h"
#include "services/L.h"

#include <gtest/gtest.h>

namespace quillon::input {
namespace {

using namespace modifier;
using tests::KeysFixture;

TEST(Shortcut, StoredFormReadsBackAndUnreadableDataGivesNothing)
{
    // An unset key code or side is left out of the JSON rather than written as null. The modifiers
    // are one sum of flag bits: 1572864 is option 524288 plus command 1048576, and 786432 is
    // control 262144 plus option. Saved settings depend on these numbers.
    EXPECT_EQ(Shortcut::fnKey().toData(), R"({"modifiers":8388608,"side":63})");
    EXPECT_EQ(Shortcut::defaultToggle().toData(), R"({"modifiers":1572864,"keyCode":15})");
    EXPECT_EQ(Shortcut::defaultPasteLast().toData(), R"({"modifiers":786432,"keyCode":9})");

    struct Case
    {
        const char* data;
        std::optional<Shortcut> expected;
    };
    // Reading accepts fields in any order, treats null as unset and ignores unknown fields.
    // Modifiers are required and must be a non-negative number. Key code 65536 is one past the
    // 16-bit range; cut down to 16 bits it would become 0, which is another real key, so the whole
    // record is refused.
    const Case cases[] = {
        {R"({"side":62,"modifiers":262144})", Shortcut{kControl, std::nullopt, 62}},
        {R"({"modifiers":524288,"keyCode":49,"side":null,"other":1})",
         Shortcut{kOption, std::uint16_t(49), std::nullopt}},
        {R"({"keyCode":15})", std::nullopt},
        {R"({"modifiers":-1,"keyCode":15})", std::nullopt},
        {R"({"modifiers":"1572864","keyCode":15})", std::nullopt},
        {R"({"modifiers":1572864,"keyCode":65536})", std::nullopt},
        {R"({"modifiers":1572864,"keyCode":"R"})", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(Shortcut::fromData(c.data), c.expected);
    }
}

TEST(Shortcut, CurrentValuesLoadOnceAndFallBackToTheDefaults)
{
    KeysFixture keys;
    // Both values are written before the first read, because a value is loaded once. The first
    // lacks modifiers and so falls back to the default; the second is control 262144 plus command
    // 1048576.
    keys.store->setObject("toggleShortcut", QByteArray(R"({"keyCode":15})"));
    keys.store->setObject("pasteLastShortcut", QByteArray(R"({"modifiers":1310720,"keyCode":9})"));
    EXPECT_EQ(keys.shortcuts.talk(), Shortcut::defaultTalk());
    EXPECT_EQ(keys.shortcuts.toggle(), Shortcut::defaultToggle());
    EXPECT_EQ(keys.shortcuts.pasteLast(),
              (Shortcut{kControl | kCommand, keycode::kV, std::nullopt}));

    // Not reloaded when the store changes by other means.
    keys.store->setObject("talkShortcut", Shortcut::fnKey().toData());
    EXPECT_EQ(keys.shortcuts.talk(), Shortcut::defaultTalk());

    int changes = 0;
    NotificationObservation observed(keys.center, notification::kShortcutsChanged,
                                     [&] { ++changes; });
    keys.shortcuts.save(ShortcutKind::talk, Shortcut::fnKey());
    keys.shortcuts.setCapturing(true);
    keys.shortcuts.setCapturing(true);
    keys.shortcuts.setCapturing(false);
    // One change for the save, one for capturing turned on and one for it turned off. Setting true
    // a second time changes nothing and is not announced.
    EXPECT_EQ(changes, 3);
}

TEST(Shortcut, DisplayTexts)
{
    // Not used by name below, but displayText() takes its key names from the desktop that the
    // fixture sets up.
    KeysFixture keys;
    struct Case
    {
        const char* name;
        Shortcut shortcut;
        QString expected;
    };
    // Modifier symbols are joined without spaces, and so is a key shown as a letter or symbol
    // (⌃↩). A key with a longer name gets a space before it (⌘ F5), as does whatever follows fn. A
    // side that matches no side key is ignored, and a key that types nothing shows its code after
    // a #.
    const Case cases[] = {
        {"fn alone", Shortcut::fnKey(), "fn"},
        {"right option", {kOption, std::nullopt, 61}, L("key.right", {QStringLiteral("⌥")})},
        {"left control", {kControl, std::nullopt, 59}, L("key.left", {QStringLiteral("⌃")})},
        {"control and option together", {kControl | kOption, std::nullopt, std::nullopt}, "⌃⌥"},
        {"fn and shift", {kFunction | kShift, std::nullopt, std::nullopt}, "fn ⇧"},
        {"a side that is no side key", {kOption | kCommand, std::nullopt, 0}, "⌥⌘"},
        {"option-command-R", Shortcut::defaultToggle(), "⌥⌘R"},
        {"control-option-V", Shortcut::defaultPasteLast(), "⌃⌥V"},
        {"option-space", {kOption, std::uint16_t(49), std::nullopt}, "⌥ " + L("key.space")},
        {"command-F5", {kCommand, std::uint16_t(96), std::nullopt}, "⌘ F5"},
        {"control-Return", {kControl, std::uint16_t(36), std::nullopt}, "⌃↩"},
        {"F6 alone", {0, std::uint16_t(97), std::nullopt}, "F6"},
        {"a key that types nothing", {kCommand, std::uint16_t(110), std::nullopt}, "⌘ #110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shortcut.displayText(), c.expected);
    }
}

TEST(Shortcut, DisplayTextsInLinuxNames)
{
    KeysFixture keys;
    // Switches the same displayText() calls from symbols to words; the shortcuts themselves do not
    // change.
    keys.desktop.setKeyNaming(platform::InputEvents::KeyNaming::names);
    struct Case
    {
        const char* name;
        Shortcut shortcut;
        QString expected;
    };
    // Here all parts are joined with a plus sign, in the fixed order Ctrl, Alt, Shift, Super,
    // whichever way the flags were combined. Keys drawn as symbols in the other style are spelled
    // out, so Return reads "Enter".
    const Case cases[] = {
        {"the default talk key", Shortcut::defaultTalk(), L("key.right", {QStringLiteral("Ctrl")})},
        {"fn alone", Shortcut::fnKey(), "Fn"},
        {"left super", {kCommand, std::nullopt, 55}, L("key.left", {QStringLiteral("Super")})},
        {"right alt", {kOption, std::nullopt, 61}, L("key.right", {QStringLiteral("Alt")})},
        {"control and option together",
         {kControl | kOption, std::nullopt, std::nullopt},
         "Ctrl+Alt"},
        {"fn and shift", {kFunction | kShift, std::nullopt, std::nullopt}, "Fn+Shift"},
        {"the default toggle", Shortcut::defaultToggle(), "Alt+Super+R"},
        {"the default paste-last", Shortcut::defaultPasteLast(), "Ctrl+Alt+V"},
        {"every modifier",
         {kControl | kOption | kShift | kCommand, std::uint16_t(15), std::nullopt},
         "Ctrl+Alt+Shift+Super+R"},
        {"alt-space", {kOption, std::uint16_t(49), std::nullopt}, "Alt+" + L("key.space")},
        {"super-F5", {kCommand, std::uint16_t(96), std::nullopt}, "Super+F5"},
        {"control-Return", {kControl, std::uint16_t(36), std::nullopt}, "Ctrl+Enter"},
        {"control-left arrow", {kControl, std::uint16_t(123), std::nullopt}, "Ctrl+Left"},
        {"shift-page down", {kShift, std::uint16_t(121), std::nullopt}, "Shift+Page Down"},
        {"alt-backspace", {kOption, std::uint16_t(51), std::nullopt}, "Alt+Backspace"},
        {"F6 alone", {0, std::uint16_t(97), std::nullopt}, "F6"},
        {"a key that types nothing", {kCommand, std::uint16_t(110), std::nullopt}, "Super+#110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shortcut.displayText(), c.expected);
    }
}

TEST(Shortcut, MenuKeyEquivalents)
{
    KeysFixture keys;
    using E = Shortcut::KeyEquivalent;
    struct Case
    {
        const char* name;
        Shortcut shortcut;
        E expected;
    };
    // Letters are given in lower case, because shift belongs in the modifiers. Keys without a
    // character use AppKit's private code points, 0xF708 for F5 and 0xF702 for the left arrow.
    // When no equivalent exists the result is entirely empty: the last case loses its control flag
    // too, so a menu never gets modifiers without a key.
    const Case cases[] = {
        {"option-command-R", Shortcut::defaultToggle(), {"r", kOption | kCommand}},
        {"control-option-V", Shortcut::defaultPasteLast(), {"v", kControl | kOption}},
        {"no key", Shortcut::fnKey(), {}},
        {"fn-F5 drops fn",
         {kFunction | kCommand, std::uint16_t(96), std::nullopt},
         {QString(QChar(0xF708)), kCommand}},
        {"left arrow",
         {kCommand, std::uint16_t(123), std::nullopt},
         {QString(QChar(0xF702)), kCommand}},
        {"space", {kControl, std::uint16_t(49), std::nullopt}, {" ", kControl}},
        {"tab", {kControl, std::uint16_t(48), std::nullopt}, {"\t", kControl}},
        {"return", {kControl, std::uint16_t(36), std::nullopt}, {"\r", kControl}},
        {"a key that types nothing", {kControl, std::uint16_t(110), std::nullopt}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shortcut.menuKeyEquivalent(), c.expected);
    }
}

TEST(Shortcut, ModifierRules)
{
    // Carbon's hot key modifiers have no bit for fn, so it disappears in the conversion.
    EXPECT_EQ(carbonModifiers(kFunction), 0u);
    // Option 0x800 plus command 0x100; the next line is control 0x1000 plus shift 0x200.
    EXPECT_EQ(carbonModifiers(kOption | kCommand), 0x900u);
    EXPECT_EQ(carbonModifiers(kShift | kControl), 0x1200u);

    // The bit for the right command key is dropped as well, so an event compares equal to a stored
    // shortcut whichever command key was held.
    EXPECT_EQ(eventModifiers(kFunction | kCommand | kRightCommand, 96), kCommand)
        << "F5 carries fn";
    EXPECT_EQ(eventModifiers(kFunction | kCommand, 15), kFunction | kCommand) << "R keeps fn";

    EXPECT_TRUE(isSideKeyDown(keycode::kFunction, kFunction));
    EXPECT_TRUE(isSideKeyDown(keycode::kRightOption, kOption | kRightOption));
    // The general option flag is set by either key, so only the flag of the particular side can
    // tell that the right one is down.
    EXPECT_FALSE(isSideKeyDown(keycode::kRightOption, kOption | kLeftOption));
    EXPECT_FALSE(isSideKeyDown(0, kOption));

    // The side takes part in equality: right option alone is a different shortcut from option with
    // no side.
    EXPECT_NE((Shortcut{kOption, std::nullopt, 61}),
              (Shortcut{kOption, std::nullopt, std::nullopt}));
}

TEST(Shortcut, LayoutLookupsFindTheKeyThatTypesV)
{
    KeysFixture keys;
    // The lookup goes from character to key through the current layout and gives nothing when no
    // key types the character. keyName() goes the other way and returns the letter in upper case.
    EXPECT_EQ(keyCodeForCharacter("v"), keycode::kV);
    EXPECT_EQ(keyCodeForCharacter("q"), 12);
    EXPECT_FALSE(keyCodeForCharacter("é"));
    EXPECT_EQ(keyName(12), "Q");
}

} // namespace
} // namespace quillon::input
