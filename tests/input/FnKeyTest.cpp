// The talk key's rules in virtual time: the start delay, taps and holds, combinations, and
// swallowing only what belongs to the talk shortcut.
#include "input/FnKey.h"

#include "KeysFixture.h"

#include <gtest/gtest.h>

namespace quillon::input {
namespace {

using namespace modifier;
using platform::KeyEvent;
using platform::TapVerdict;
constexpr auto S = TapVerdict::swallow;
constexpr auto P = TapVerdict::pass;

struct Step
{
    double at;
    KeyEvent event;
};

class FnKeyTest : public ::testing::Test
{
protected:
    void useTalk(const Shortcut& shortcut)
    {
        keys.shortcuts.setCurrent(ShortcutKind::talk, shortcut);
        keys.shortcuts.save(ShortcutKind::talk, shortcut);
    }
    void startKey()
    {
        key.onStart = [this] { log.push_back("start@" + QString::number(keys.time.now())); };
        key.onStop = [this] { log.push_back("stop@" + QString::number(keys.time.now())); };
        key.onPress = [this](bool down, double held) {
            log.push_back(down ? QStringLiteral("down") : "up " + QString::number(held));
        };
        key.isRecording = [this] { return recording; };
        key.practiceOnly = [this] { return practice; };
        key.start();
        ASSERT_TRUE(key.hasTap());
    }
    // Posts each event at its time, then lets every pending start run.
    std::vector<TapVerdict> run(const std::vector<Step>& steps)
    {
        std::vector<TapVerdict> verdicts;
        for (const Step& step : steps) {
            keys.time.advance(step.at - keys.time.now());
            verdicts.push_back(keys.desktop.postKey(step.event));
        }
        keys.time.advance(1);
        return verdicts;
    }

    tests::KeysFixture keys;
    FnKey key{keys.shortcuts, keys.workspace};
    QStringList log;
    bool recording = false;
    bool practice = false;
};

TEST_F(FnKeyTest, FnTapsAndHolds)
{
    struct Case
    {
        const char* name;
        bool recording;
        bool practice;
        std::vector<std::pair<double, std::pair<std::uint16_t, std::uint64_t>>> events;
        std::vector<TapVerdict> verdicts;
        QStringList log;
    };
    const std::uint16_t fn = keycode::kFunction;
    const Case cases[] = {
        {"a tap under the start delay starts hands-free",
         false,
         false,
         {{0, {fn, kFunction}}, {0.1, {fn, 0}}},
         {S, S},
         {"down", "up 0.1", "start@0.1"}},
        {"a hold of 0.3 s starts at 0.15 s and goes on",
         false,
         false,
         {{0, {fn, kFunction}}, {0.3, {fn, 0}}},
         {S, S},
         {"down", "start@0.15", "up 0.3"}},
        {"a hold of 2 s stops at the release",
         false,
         false,
         {{0, {fn, kFunction}}, {2, {fn, 0}}},
         {S, S},
         {"down", "start@0.15", "up 2", "stop@2"}},
        {"exactly 0.5 s stops",
         false,
         false,
         {{0, {fn, kFunction}}, {0.5, {fn, 0}}},
         {S, S},
         {"down", "start@0.15", "up 0.5", "stop@0.5"}},
        {"a press during a recording stops at the release",
         true,
         false,
         {{0, {fn, kFunction}}, {0.1, {fn, 0}}},
         {S, S},
         {"down", "up 0.1", "stop@0.1"}},
        {"fn with Shift held is no press but still swallowed",
         false,
         false,
         {{0, {fn, kFunction | kShift | kLeftShift}}, {0.3, {fn, kShift | kLeftShift}}},
         {S, S},
         {}},
        {"practice reports presses and starts nothing",
         false,
         true,
         {{0, {fn, kFunction}}, {0.7, {fn, 0}}},
         {S, S},
         {"down", "up 0.7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tests::KeysFixture freshKeys;
        log.clear();
        recording = c.recording;
        practice = c.practice;
        FnKey fnKey{freshKeys.shortcuts, freshKeys.workspace};
        freshKeys.shortcuts.setCurrent(ShortcutKind::talk, Shortcut::fnKey());
        fnKey.onStart = [&] { log.push_back("start@" + QString::number(freshKeys.time.now())); };
        fnKey.onStop = [&] { log.push_back("stop@" + QString::number(freshKeys.time.now())); };
        fnKey.onPress = [&](bool down, double held) {
            log.push_back(down ? QStringLiteral("down") : "up " + QString::number(held));
        };
        fnKey.isRecording = [&] { return recording; };
        fnKey.practiceOnly = [&] { return practice; };
        fnKey.start();
        std::vector<TapVerdict> verdicts;
        for (const auto& [at, event] : c.events) {
            freshKeys.time.advance(at - freshKeys.time.now());
            verdicts.push_back(
                freshKeys.desktop.postKey(freshKeys.flags(event.first, event.second)));
        }
        freshKeys.time.advance(1);
        EXPECT_EQ(verdicts, c.verdicts);
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(FnKeyTest, AnotherKeyWithinTheStartDelayMakesACombination)
{
    useTalk(Shortcut::fnKey());
    startKey();
    const auto verdicts = run({{0, keys.flags(keycode::kFunction, kFunction)},
                               {0.05, keys.down(123, kFunction)},
                               {0.06, keys.up(123, kFunction)},
                               {0.3, keys.flags(keycode::kFunction, 0)}});
    EXPECT_EQ(verdicts, (std::vector<TapVerdict>{S, P, P, S}));
    EXPECT_EQ(log, QStringList{"down"}) << "no start and no release report";

    // After the start fired, another key is no combination.
    log.clear();
    run({{2, keys.flags(keycode::kFunction, kFunction)},
         {2.3, keys.down(0, kFunction)},
         {2.4, keys.flags(keycode::kFunction, 0)}});
    EXPECT_EQ(log, (QStringList{"down", "start@2.15", "up 0.4"}));
}

TEST_F(FnKeyTest, AnFnReleaseIsSwallowedOnlyWhenItsPressWas)
{
    useTalk(Shortcut::fnKey());
    keys.store->setBool("fnHotkey", false);
    startKey();
    EXPECT_EQ(keys.desktop.postKey(keys.flags(keycode::kFunction, kFunction)), P);
    keys.store->setBool("fnHotkey", true);
    keys.center.post(notification::kSettingsChanged);
    EXPECT_EQ(keys.desktop.postKey(keys.flags(keycode::kFunction, 0)), P)
        << "its press reached the system, so its release does too";
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(FnKeyTest, OneSidedModifierPressesAlwaysReachTheSystem)
{
    useTalk({kOption, std::nullopt, keycode::kRightOption});
    startKey();
    auto verdicts =
        run({{0, keys.flags(keycode::kLeftOption, kOption | kLeftOption)},
             {0.1, keys.flags(keycode::kRightOption, kOption | kLeftOption | kRightOption)},
             {0.5, keys.flags(keycode::kRightOption, kOption | kLeftOption)},
             {0.6, keys.flags(keycode::kLeftOption, 0)}});
    EXPECT_EQ(verdicts, (std::vector<TapVerdict>{P, P, P, P}));
    EXPECT_TRUE(log.isEmpty()) << "both sides held is no press";

    verdicts = run({{2, keys.flags(keycode::kRightOption, kOption | kRightOption)},
                    {3, keys.flags(keycode::kRightOption, 0)}});
    EXPECT_EQ(verdicts, (std::vector<TapVerdict>{P, P}));
    EXPECT_EQ(log, (QStringList{"down", "start@2.15", "up 1", "stop@3"}));
    EXPECT_TRUE(keys.desktop.keyClaims(keys.desktop.tapList().front().tapID).empty())
        << "nothing to hold back for a one-sided modifier";
}

TEST_F(FnKeyTest, KeyFormNeedsTheExactModifiersAndSwallowsItsRepeats)
{
    const Shortcut optionSpace{kOption, keycode::kSpace, std::nullopt};
    useTalk(optionSpace);
    startKey();
    const auto flagsOf = kOption | kLeftOption;
    const auto verdicts = run({{0, keys.down(49, flagsOf)},
                               {0.2, keys.down(49, flagsOf, true)},
                               {0.7, keys.up(49, flagsOf)},
                               {1, keys.down(49, flagsOf | kShift | kLeftShift)},
                               {1.1, keys.up(49, flagsOf | kShift | kLeftShift)},
                               {2, keys.down(49, 0)}});
    EXPECT_EQ(verdicts, (std::vector<TapVerdict>{S, S, S, P, P, P}));
    EXPECT_EQ(log, (QStringList{"down", "start@0", "up 0.7", "stop@0.7"}));
}

TEST_F(FnKeyTest, AnFKeyMatchesWithOrWithoutTheFunctionFlag)
{
    useTalk({0, std::uint16_t(97), std::nullopt});
    startKey();
    const auto verdicts = run({{0, keys.down(97, kFunction)}, {0.1, keys.up(97, kFunction)}});
    EXPECT_EQ(verdicts, (std::vector<TapVerdict>{S, S}));
    EXPECT_EQ(log, (QStringList{"down", "start@0", "up 0.1"}));
}

TEST_F(FnKeyTest, TheTapHoldsBackOnlyWhatTheTalkKeyNeedsAndNothingDuringACapture)
{
    useTalk(Shortcut::fnKey());
    startKey();
    const int tap = keys.desktop.tapList().front().tapID;
    EXPECT_EQ(keys.desktop.keyClaims(tap),
              (std::vector<platform::KeyClaim>{{keycode::kFunction, std::nullopt}}));

    keys.shortcuts.setCapturing(true);
    EXPECT_TRUE(keys.desktop.keyClaims(tap).empty());
    EXPECT_EQ(keys.desktop.postKey(keys.flags(keycode::kFunction, kFunction)), P);
    keys.shortcuts.setCapturing(false);

    useTalk({kOption | kFunction, keycode::kSpace, std::nullopt});
    EXPECT_EQ(keys.desktop.keyClaims(tap),
              (std::vector<platform::KeyClaim>{{keycode::kSpace, kOption}}));
}

TEST_F(FnKeyTest, TheProgramsOwnKeystrokesAreNeitherTheTalkKeyNorACombination)
{
    auto own = [](KeyEvent event) {
        event.origin = KeyEvent::Origin::thisProcess;
        return event;
    };
    const auto ctrl = control | leftControl;
    // The paste chord as the program posts it, 0.01 s from the given time.
    auto pasteAt = [&](double at) {
        return std::vector<Step>{{at, own(keys.flags(keycode::leftControl, ctrl))},
                                 {at + 0.01, own(keys.down(keycode::v, ctrl))},
                                 {at + 0.01, own(keys.up(keycode::v, ctrl))},
                                 {at + 0.01, own(keys.flags(keycode::leftControl, 0))}};
    };
    struct Case
    {
        const char* name;
        Shortcut talk;
        std::vector<Step> steps;
        QStringList log;
    };
    const Case cases[] = {
        {"Left Ctrl: the paste chord alone is no press",
         {control, std::nullopt, keycode::leftControl},
         pasteAt(0),
         {}},
        {"Right Ctrl: the paste chord is no combination with the user's pending press",
         {control, std::nullopt, keycode::rightControl},
         {{0, keys.flags(keycode::rightControl, control | rightControl)},
          {0.05, own(keys.flags(keycode::leftControl, ctrl | rightControl))},
          {0.06, own(keys.down(keycode::v, ctrl | rightControl))},
          {0.06, own(keys.up(keycode::v, ctrl | rightControl))},
          {0.06, own(keys.flags(keycode::leftControl, control | rightControl))},
          {0.3, keys.flags(keycode::rightControl, 0)}},
         {"down", "start@0.15", "up 0.3"}},
        {"Ctrl and Shift: the program's Ctrl beside the user's Shift is no press",
         {control | shift, std::nullopt, std::nullopt},
         {{0, keys.flags(keycode::leftShift, shift | leftShift)},
          {0.1, own(keys.flags(keycode::leftControl, ctrl | shift | leftShift))},
          {0.2, own(keys.flags(keycode::leftControl, shift | leftShift))},
          {0.3, keys.flags(keycode::leftShift, 0)}},
         {}},
        {"Ctrl+V: the paste chord is not the talk key and passes",
         {control, keycode::v, std::nullopt},
         pasteAt(0),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tests::KeysFixture freshKeys;
        freshKeys.shortcuts.setCurrent(ShortcutKind::talk, c.talk);
        FnKey fnKey{freshKeys.shortcuts, freshKeys.workspace};
        QStringList seen;
        fnKey.onStart = [&] { seen.push_back("start@" + QString::number(freshKeys.time.now())); };
        fnKey.onStop = [&] { seen.push_back("stop@" + QString::number(freshKeys.time.now())); };
        fnKey.onPress = [&](bool down, double held) {
            seen.push_back(down ? QStringLiteral("down") : "up " + QString::number(held));
        };
        fnKey.start();
        for (const Step& step : c.steps) {
            freshKeys.time.advance(step.at - freshKeys.time.now());
            EXPECT_EQ(freshKeys.desktop.postKey(step.event), P);
        }
        freshKeys.time.advance(1);
        EXPECT_EQ(seen, c.log);
    }
}

TEST_F(FnKeyTest, ReturnPressesAreNotedWithoutShiftOrOption)
{
    useTalk(Shortcut::fnKey());
    int returns = 0;
    key.onReturnPressed = [&] { ++returns; };
    startKey();
    keys.desktop.postKey(keys.down(keycode::kReturnKey, kShift | kLeftShift));
    EXPECT_FALSE(key.lastReturnAt());
    keys.desktop.postKey(keys.down(keycode::kKeypadEnter));
    EXPECT_TRUE(key.lastReturnAt());
    keys.desktop.postKey(keys.down(keycode::kKeypadEnter, 0, true));
    EXPECT_EQ(returns, 2) << "autorepeats are ignored";
}

TEST_F(FnKeyTest, WithoutATapTheMonitorsWatchAndTheTapIsRetried)
{
    useTalk(Shortcut::fnKey());
    keys.desktop.setRefusesTaps(true);
    key.start();
    EXPECT_TRUE(key.watchesOnly());
    keys.time.advance(0);
    keys.desktop.postKey(keys.flags(keycode::kFunction, kFunction));
    EXPECT_EQ(keys.desktop.postKey(keys.flags(keycode::kFunction, 0)), P)
        << "monitors cannot swallow";

    keys.desktop.setRefusesTaps(false);
    keys.time.advance(3);
    EXPECT_TRUE(key.hasTap());
    EXPECT_FALSE(key.watchesOnly());
}

} // namespace
} // namespace quillon::input
