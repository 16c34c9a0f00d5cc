/*
 * Checks how the pointer preferences fall back to defaults when the stored value is absent,
 * misspelt or of the wrong type. Tests that touch storage first create a Settings, which installs
 * an in-memory store; they plant raw values there and read them through the static current
 * functions, or save and look at the raw value. The other tests need no store and cover colours,
 * thresholds, key collisions and labels, the key labels against a simulated desktop.
 */
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimInputEvents.h"
#include "pointing/PointerColor.h"
#include "pointing/PointerHoldKey.h"
#include "pointing/PointerMode.h"
#include "services/L.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// The store must be declared first, because scoped is initialised from it. Tests use the same
// shared pointer to plant or inspect raw values.
struct Settings
{
    std::shared_ptr<platform::MemoryDefaults> store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scoped{store};
};

} // namespace

TEST(PointerSettings, ColourReadsRedUnlessAnExactRawValueIsStored)
{
    Settings s;
    EXPECT_EQ(PointerColor::current(), PointerColor::red);
    // Matching is exact: a capital letter or a trailing space is enough to lose the colour.
    for (const char* stored : {"Pink", "pink ", "violet", ""}) {
        s.store->setString("pointerColor", stored);
        EXPECT_EQ(PointerColor::current(), PointerColor::red) << stored;
    }
    s.store->setInteger("pointerColor", 4);
    EXPECT_EQ(PointerColor::current(), PointerColor::red);
    PointerColor(PointerColor::pink).save();
    EXPECT_EQ(s.store->string("pointerColor"), "pink");
    EXPECT_EQ(PointerColor::current(), PointerColor::pink);
}

TEST(PointerSettings, BeamColours)
{
    const PointerColor blue = PointerColor::blue;
    EXPECT_NEAR(blue.glowColor().alphaF(), 0.13, 1e-3);
    EXPECT_EQ(blue.beamColor(), blue.color());
    // Blended 78 % towards white.
    EXPECT_NEAR(blue.coreColor().redF(), 0.1 + 0.9 * 0.78, 2e-3);
    // Blue's own red is 0.1, so the core's is 0.1 + 0.9 * 0.78 = 0.802; its blue is already full
    // and stays at 1.0.
    EXPECT_NEAR(blue.coreColor().blueF(), 1.0, 1e-3);
    EXPECT_EQ(PointerColor(PointerColor::green).label(), L("color.green"));
    // The comparison above would also hold if both sides fell back to the bare key; this one shows
    // that a real text was found.
    EXPECT_FALSE(PointerColor(PointerColor::green).label().startsWith("color."));
}

TEST(PointerSettings, EffectIsOnUnlessABoolFalseIsStored)
{
    Settings s;
    EXPECT_TRUE(pointerEffectEnabled());
    // The stored type decides, not the meaning: the text "false" and the integer 0 both leave the
    // effect on.
    s.store->setString("pointerEffect", "false");
    EXPECT_TRUE(pointerEffectEnabled());
    s.store->setInteger("pointerEffect", 0);
    EXPECT_TRUE(pointerEffectEnabled());
    s.store->setBool("pointerEffect", false);
    EXPECT_FALSE(pointerEffectEnabled());
}

TEST(PointerSettings, SensitivityHintThresholdsAreStrict)
{
    // A value on a limit belongs to the level above it: 0.1999 is still l0 but 0.2 is l1, and
    // 0.7999 is l3 but 0.8 is l4. NaN is less than no limit, so it ends in the last level.
    const std::pair<double, const char*> cases[] = {{0.0, "l0"}, {0.1999, "l0"},      {0.2, "l1"},
                                                    {0.5, "l2"}, {0.7999, "l3"},      {0.8, "l4"},
                                                    {1.0, "l4"}, {std::nan(""), "l4"}};
    for (const auto& [value, level] : cases)
        EXPECT_EQ(sensitivityHint(value), L(QStringLiteral("sensitivity.") + level)) << value;
}

TEST(PointerSettings, ModeReadsAutoUnlessHoldOrOffIsStored)
{
    Settings s;
    EXPECT_EQ(PointerMode::current(), PointerMode::automatic);
    s.store->setString("pointerMode", "HOLD");
    EXPECT_EQ(PointerMode::current(), PointerMode::automatic);
    PointerMode::save(PointerMode::off);
    EXPECT_EQ(s.store->string("pointerMode"), "off");
    EXPECT_EQ(PointerMode::current(), PointerMode::off);
    PointerMode::save(PointerMode::automatic);
    EXPECT_EQ(s.store->string("pointerMode"), "auto");
    // Hold follows the flag it is given, while off records presses even when the flag is false.
    EXPECT_TRUE(PointerMode(PointerMode::hold).recordsPresses(true));
    EXPECT_FALSE(PointerMode(PointerMode::hold).recordsPresses(false));
    EXPECT_TRUE(PointerMode(PointerMode::off).recordsPresses(false));
}

TEST(PointerSettings, HoldKeyDefaultFollowsTheTalkShortcutAndIsNotWrittenBack)
{
    using namespace modifier;
    Settings s;
    const TalkShortcut rightOptionAlone{kOption, std::nullopt, 61};
    EXPECT_EQ(PointerHoldKey::current(TalkShortcut::fnKey()), PointerHoldKey::option);
    EXPECT_EQ(PointerHoldKey::current(rightOptionAlone), PointerHoldKey::rightCommand);
    // Reading a default must not store it; otherwise it would count as the user's choice and stop
    // following the talk shortcut.
    EXPECT_FALSE(s.store->contains("pointerHoldKey"));
    PointerHoldKey::save(PointerHoldKey::control);
    EXPECT_EQ(s.store->string("pointerHoldKey"), "control");
    EXPECT_EQ(PointerHoldKey::current(rightOptionAlone), PointerHoldKey::control);
}

TEST(PointerSettings, HoldKeyDefaultsAndCollisions)
{
    using namespace modifier;
    const TalkShortcut fn = TalkShortcut::fnKey();
    const TalkShortcut leftOptionAlone{kOption, std::nullopt, 58};
    const TalkShortcut rightControlAlone{kControl, std::nullopt, 62};
    // Key code 0 is a key, not the lack of one: the explicit uint16_t fills the optional, where
    // std::nullopt means a shortcut of modifiers alone.
    const TalkShortcut controlOptionKey{kControl | kOption, std::uint16_t(0), std::nullopt};
    const TalkShortcut optionSpace{kOption, std::uint16_t(49), std::nullopt};
    const TalkShortcut unknownSide{kOption, std::nullopt, 99};

    EXPECT_EQ(PointerHoldKey::defaultFor(fn), PointerHoldKey::option);
    EXPECT_EQ(PointerHoldKey::defaultFor(leftOptionAlone), PointerHoldKey::rightCommand);
    EXPECT_EQ(PointerHoldKey::defaultFor(optionSpace), PointerHoldKey::rightCommand);
    EXPECT_EQ(PointerHoldKey::defaultFor(rightControlAlone), PointerHoldKey::option);
    // A code that matches neither side still avoids Option, because the modifier itself is part of
    // the shortcut.
    EXPECT_EQ(PointerHoldKey::defaultFor(unknownSide), PointerHoldKey::rightCommand);

    struct Case
    {
        TalkShortcut talk;
        bool option, control, rightOption, rightCommand;
    } cases[] = {
        {fn, false, false, false, false},
        {rightControlAlone, false, true, false, false},
        {leftOptionAlone, true, false, false, false},
        {controlOptionKey, true, true, true, false},
        {optionSpace, true, false, true, false},
    };
    // A modifier-only shortcut occupies one side, so left Option alone collides with option but
    // not with rightOption. With an ordinary key added, either side can complete the shortcut, so
    // optionSpace collides with both.
    for (const Case& c : cases) {
        EXPECT_EQ(PointerHoldKey(PointerHoldKey::option).isUsed(c.talk), c.option);
        EXPECT_EQ(PointerHoldKey(PointerHoldKey::control).isUsed(c.talk), c.control);
        EXPECT_EQ(PointerHoldKey(PointerHoldKey::rightOption).isUsed(c.talk), c.rightOption);
        EXPECT_EQ(PointerHoldKey(PointerHoldKey::rightCommand).isUsed(c.talk), c.rightCommand);
    }
}

// On a Linux desktop the keys are named as its own menus name them, and a click with one of
// them held is no Option- or Command-click.
TEST(PointerSettings, HoldKeyLabelsAndClickHintsInLinuxNames)
{
    platform::sim::SimInputEvents desktop;
    desktop.setKeyNaming(platform::InputEvents::KeyNaming::names);
    const platform::ScopedInputEvents scopedDesktop{desktop};
    const struct {
        PointerHoldKey::Value key;
        QString label;
    } cases[] = {
        {PointerHoldKey::option, QStringLiteral("Alt")},
        {PointerHoldKey::control, QStringLiteral("Ctrl")},
        {PointerHoldKey::rightOption, L("key.right", {QStringLiteral("Alt")})},
        {PointerHoldKey::rightCommand, L("key.right", {QStringLiteral("Super")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        const PointerHoldKey key(c.key);
        EXPECT_EQ(key.label(), c.label);
        EXPECT_EQ(key.clickLabel(), L("ptrmode.heldClick", {c.label}));
        for (const char* otherPlatforms : {"⌥", "⌘", "⌃", "Option", "Command"})
            EXPECT_FALSE(key.clickLabel().contains(QString::fromUtf8(otherPlatforms)))
                << otherPlatforms;
    }
}

TEST(PointerSettings, HoldKeyLabelsAndClickHints)
{
    // A desktop that writes keys as symbols.
    platform::sim::SimInputEvents desktop;
    const platform::ScopedInputEvents scopedDesktop{desktop};
    EXPECT_EQ(PointerHoldKey(PointerHoldKey::option).label(), "⌥");
    EXPECT_EQ(PointerHoldKey(PointerHoldKey::rightCommand).label(), L("key.right", {"⌘"}));
    // Right Option shares the Option hint and passes its sided label in, whereas the Control hint
    // takes no argument.
    EXPECT_EQ(PointerHoldKey(PointerHoldKey::rightOption).clickLabel(),
              L("ptrmode.optionClick", {L("key.right", {"⌥"})}));
    EXPECT_EQ(PointerHoldKey(PointerHoldKey::control).clickLabel(), L("ptrmode.controlClick"));
    EXPECT_EQ(PointerHoldKey::fromRawValue(u"rightCommand"), PointerHoldKey::rightCommand);
    EXPECT_FALSE(PointerHoldKey::fromRawValue(u"command"));
}
