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
    EXPECT_EQ(Shortcut::fnKey().toData(), R"({"modifiers":8388608,"side":63})");
    EXPECT_EQ(Shortcut::defaultToggle().toData(), R"({"modifiers":1572864,"keyCode":15})");
    EXPECT_EQ(Shortcut::defaultPasteLast().toData(), R"({"modifiers":786432,"keyCode":9})");

    struct Case
    {
        const char* data;
        std::optional<Shortcut> expected;
    };
    const Case cases[] = {
        {R"({"side":62,"modifiers":262144})", Shortcut{control, std::nullopt, 62}},
        {R"({"modifiers":524288,"keyCode":49,"side":null,"other":1})",
         Shortcut{option, std::uint16_t(49), std::nullopt}},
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
    keys.store->setObject("toggleShortcut", QByteArray(R"({"keyCode":15})"));
    keys.store->setObject("pasteLastShortcut", QByteArray(R"({"modifiers":1310720,"keyCode":9})"));
    EXPECT_EQ(keys.shortcuts.talk(), Shortcut::defaultTalk());
    EXPECT_EQ(keys.shortcuts.toggle(), Shortcut::defaultToggle());
    EXPECT_EQ(keys.shortcuts.pasteLast(), (Shortcut{control | command, keycode::v, std::nullopt}));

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
    EXPECT_EQ(changes, 3);
}

TEST(Shortcut, DisplayTexts)
{
    KeysFixture keys;
    struct Case
    {
        const char* name;
        Shortcut shortcut;
        QString expected;
    };
    const Case cases[] = {
        {"fn alone", Shortcut::fnKey(), "fn"},
        {"right option", {option, std::nullopt, 61}, L("key.right", {QStringLiteral("⌥")})},
        {"left control", {control, std::nullopt, 59}, L("key.left", {QStringLiteral("⌃")})},
        {"control and option together", {control | option, std::nullopt, std::nullopt}, "⌃⌥"},
        {"fn and shift", {function | shift, std::nullopt, std::nullopt}, "fn ⇧"},
        {"a side that is no side key", {option | command, std::nullopt, 0}, "⌥⌘"},
        {"option-command-R", Shortcut::defaultToggle(), "⌥⌘R"},
        {"control-option-V", Shortcut::defaultPasteLast(), "⌃⌥V"},
        {"option-space", {option, std::uint16_t(49), std::nullopt}, "⌥ " + L("key.space")},
        {"command-F5", {command, std::uint16_t(96), std::nullopt}, "⌘ F5"},
        {"control-Return", {control, std::uint16_t(36), std::nullopt}, "⌃↩"},
        {"F6 alone", {0, std::uint16_t(97), std::nullopt}, "F6"},
        {"a key that types nothing", {command, std::uint16_t(110), std::nullopt}, "⌘ #110"},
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
    const Case cases[] = {
        {"option-command-R", Shortcut::defaultToggle(), {"r", option | command}},
        {"control-option-V", Shortcut::defaultPasteLast(), {"v", control | option}},
        {"no key", Shortcut::fnKey(), {}},
        {"fn-F5 drops fn",
         {function | command, std::uint16_t(96), std::nullopt},
         {QString(QChar(0xF708)), command}},
        {"left arrow",
         {command, std::uint16_t(123), std::nullopt},
         {QString(QChar(0xF702)), command}},
        {"space", {control, std::uint16_t(49), std::nullopt}, {" ", control}},
        {"tab", {control, std::uint16_t(48), std::nullopt}, {"\t", control}},
        {"return", {control, std::uint16_t(36), std::nullopt}, {"\r", control}},
        {"a key that types nothing", {control, std::uint16_t(110), std::nullopt}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shortcut.menuKeyEquivalent(), c.expected);
    }
}

TEST(Shortcut, ModifierRules)
{
    EXPECT_EQ(carbonModifiers(function), 0u);
    EXPECT_EQ(carbonModifiers(option | command), 0x900u);
    EXPECT_EQ(carbonModifiers(shift | control), 0x1200u);

    EXPECT_EQ(eventModifiers(function | command | rightCommand, 96), command) << "F5 carries fn";
    EXPECT_EQ(eventModifiers(function | command, 15), function | command) << "R keeps fn";

    EXPECT_TRUE(isSideKeyDown(keycode::function, function));
    EXPECT_TRUE(isSideKeyDown(keycode::rightOption, option | rightOption));
    EXPECT_FALSE(isSideKeyDown(keycode::rightOption, option | leftOption));
    EXPECT_FALSE(isSideKeyDown(0, option));

    EXPECT_NE((Shortcut{option, std::nullopt, 61}), (Shortcut{option, std::nullopt, std::nullopt}));
}

TEST(Shortcut, LayoutLookupsFindTheKeyThatTypesV)
{
    KeysFixture keys;
    EXPECT_EQ(keyCodeForCharacter("v"), keycode::v);
    EXPECT_EQ(keyCodeForCharacter("q"), 12);
    EXPECT_FALSE(keyCodeForCharacter("é"));
    EXPECT_EQ(keyName(12), "Q");
}

} // namespace
} // namespace quillon::input
