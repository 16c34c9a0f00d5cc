// The talk key's rules in virtual time: the start delay, taps and holds, combinations, and
// swallowing only what belongs to the talk shortcut.
#include "input/FnKey.h"

#include "KeysFixture.h"

#include "platform/sim/SimWindowList.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace quillon::input {
namespace {

using namespace modifier;
using platform::KeyEvent;
using platform::TapVerdict;
// Short names for the expected verdicts: kS holds an event back from the system, kP lets it
// through.
constexpr auto kS = TapVerdict::swallow;
constexpr auto kP = TapVerdict::pass;
constexpr std::uint16_t kKeyC = 8;

// The time is absolute, in virtual seconds, not a delay after the step before. Steps must
// therefore be listed in ascending order.
struct Step
{
    double at;
    KeyEvent event;
};

// m_key holds references into m_keys and m_scopedWindows one to m_windows, so the order of these
// members matters: what is referred to must be constructed first and destroyed last. Tests steer
// the key through m_recording and m_practice, which its callbacks read at the time of the call,
// and compare what it reported in m_log.
class FnKeyTest : public ::testing::Test
{
protected:
    // Works before and after the key is started; the test of the held-back keys switches the
    // shortcut on a running one.
    void useTalk(const Shortcut& shortcut)
    {
        m_keys.shortcuts.setCurrent(ShortcutKind::talk, shortcut);
        m_keys.shortcuts.save(ShortcutKind::talk, shortcut);
    }
    void startKey()
    {
        m_key.onStart = [this] { m_log.push_back("start@" + QString::number(m_keys.time.now())); };
        m_key.onStop = [this] { m_log.push_back("stop@" + QString::number(m_keys.time.now())); };
        m_key.onPress = [this](bool down, double held) {
            m_log.push_back(down ? QStringLiteral("down") : "up " + QString::number(held));
        };
        m_key.isRecording = [this] { return m_recording; };
        m_key.practiceOnly = [this] { return m_practice; };
        m_key.start();
        ASSERT_TRUE(m_key.hasTap());
    }
    // Posts each event at its time, then lets every pending start run.
    std::vector<TapVerdict> run(const std::vector<Step>& steps)
    {
        std::vector<TapVerdict> verdicts;
        for (const Step& step : steps) {
            // Turns the absolute time into the distance still to go. A second run() continues on
            // the same clock, so its first step must lie at least 1 s after the last step of the
            // run before.
            m_keys.time.advance(step.at - m_keys.time.now());
            verdicts.push_back(m_keys.desktop.postKey(step.event));
        }
        // One second is well past the start delay of 0.15 s, so a start that should have been
        // cancelled would show up in the log.
        m_keys.time.advance(1);
        return verdicts;
    }

    tests::KeysFixture m_keys;
    platform::sim::SimWindowList m_windows;
    platform::ScopedWindowList m_scopedWindows{m_windows};
    FnKey m_key{m_keys.shortcuts, m_keys.workspace};
    QStringList m_log;
    bool m_recording = false;
    bool m_practice = false;
};

TEST_F(FnKeyTest, FnTapsAndHolds)
{
    struct Case
    {
        const char* name;
        bool recording;
        bool practice;
        // Time, then key code and the modifier flags after the event; for fn, a flags value
        // without kFunction is the release.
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
         {kS, kS},
         {"down", "up 0.1", "start@0.1"}},
        {"a hold of 0.3 s starts at 0.15 s and goes on",
         false,
         false,
         {{0, {fn, kFunction}}, {0.3, {fn, 0}}},
         {kS, kS},
         {"down", "start@0.15", "up 0.3"}},
        {"a hold of 2 s stops at the release",
         false,
         false,
         {{0, {fn, kFunction}}, {2, {fn, 0}}},
         {kS, kS},
         {"down", "start@0.15", "up 2", "stop@2"}},
        {"exactly 0.5 s stops",
         false,
         false,
         {{0, {fn, kFunction}}, {0.5, {fn, 0}}},
         {kS, kS},
         {"down", "start@0.15", "up 0.5", "stop@0.5"}},
        {"a press during a recording stops at the release",
         true,
         false,
         {{0, {fn, kFunction}}, {0.1, {fn, 0}}},
         {kS, kS},
         {"down", "up 0.1", "stop@0.1"}},
        {"fn with Shift held is no press but still swallowed",
         false,
         false,
         {{0, {fn, kFunction | kShift | kLeftShift}}, {0.3, {fn, kShift | kLeftShift}}},
         {kS, kS},
         {}},
        {"practice reports presses and starts nothing",
         false,
         true,
         {{0, {fn, kFunction}}, {0.7, {fn, 0}}},
         {kS, kS},
         {"down", "up 0.7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixture per case gives each its own clock starting at 0 and a key without leftovers
        // from the case before.
        tests::KeysFixture freshKeys;
        m_log.clear();
        m_recording = c.recording;
        m_practice = c.practice;
        FnKey fnKey{freshKeys.shortcuts, freshKeys.workspace};
        freshKeys.shortcuts.setCurrent(ShortcutKind::talk, Shortcut::fnKey());
        fnKey.onStart = [&] { m_log.push_back("start@" + QString::number(freshKeys.time.now())); };
        fnKey.onStop = [&] { m_log.push_back("stop@" + QString::number(freshKeys.time.now())); };
        fnKey.onPress = [&](bool down, double held) {
            m_log.push_back(down ? QStringLiteral("down") : "up " + QString::number(held));
        };
        fnKey.isRecording = [&] { return m_recording; };
        fnKey.practiceOnly = [&] { return m_practice; };
        fnKey.start();
        std::vector<TapVerdict> verdicts;
        for (const auto& [at, event] : c.events) {
            freshKeys.time.advance(at - freshKeys.time.now());
            verdicts.push_back(
                freshKeys.desktop.postKey(freshKeys.flags(event.first, event.second)));
        }
        // Leaves time for a late start or stop that the case does not expect.
        freshKeys.time.advance(1);
        EXPECT_EQ(verdicts, c.verdicts);
        EXPECT_EQ(m_log, c.log);
    }
}

TEST_F(FnKeyTest, AnotherKeyWithinTheStartDelayMakesACombination)
{
    useTalk(Shortcut::fnKey());
    startKey();
    const auto verdicts = run({{0, m_keys.flags(keycode::kFunction, kFunction)},
                               {0.05, m_keys.down(123, kFunction)},
                               {0.06, m_keys.up(123, kFunction)},
                               {0.3, m_keys.flags(keycode::kFunction, 0)}});
    // The arrow key comes 0.05 s into the press, before the start at 0.15 s, so the pending start
    // is dropped. Both of its events pass, while the press and release of fn stay swallowed as a
    // pair.
    EXPECT_EQ(verdicts, (std::vector<TapVerdict>{kS, kP, kP, kS}));
    EXPECT_EQ(m_log, QStringList{"down"}) << "no start and no release report";

    // After the start fired, another key is no combination.
    m_log.clear();
    // The clock stands at 1.3 after the first run, so this press begins at 2. The start fires at
    // 2.15, and the key at 2.3 comes too late to cancel it. The hold of 0.4 s is under 0.5 s, so
    // no stop follows.
    run({{2, m_keys.flags(keycode::kFunction, kFunction)},
         {2.3, m_keys.down(0, kFunction)},
         {2.4, m_keys.flags(keycode::kFunction, 0)}});
    EXPECT_EQ(m_log, (QStringList{"down", "start@2.15", "up 0.4"}));
}

// Where the talk key is a modifier applications take chords of (Right Ctrl on Linux), any other
// key, button or wheel during its hold is such a chord: the press records nothing, a recording
// it already started is discarded, and the chord's own input passes unchanged. A click on the
// program's own window is no chord with an application.
TEST_F(FnKeyTest, WhereChordsTakeAnyInputEveryOtherInputDuringTheHoldIsACombination)
{
    using platform::PointerEvent;
    using Input = std::function<TapVerdict(tests::KeysFixture&)>;
    // Carries the general Ctrl flag and the one for its side; a one-sided talk key needs the
    // latter to tell right from left.
    const auto rightControl = kControl | kRightControl;
    const auto key = [](KeyEvent event) -> Input {
        return [event](tests::KeysFixture& keys) { return keys.desktop.postKey(event); };
    };
    const auto pointer = [rightControl](PointerEvent::Type type, QPointF at) -> Input {
        return [=](tests::KeysFixture& keys) {
            return keys.desktop.postPointer(
                {.type = type, .position = at, .scrollDY = 1, .flags = rightControl});
        };
    };
    const QPointF field(500, 500);
    const QPointF pill(50, 50);
    struct Case
    {
        const char* name;
        double at;
        std::vector<Input> input;
        QStringList log;
    };
    // A chord within 0.15 s cancels the pending start and leaves only "down". After the start it
    // brings a discard, and neither the release nor a stop is reported any more. The last two
    // cases are no chords, so the hold of 2 s ends in a normal stop.
    const std::vector<Case> cases = {
        {"Ctrl+C after the start",
         0.3,
         {key(m_keys.down(kKeyC, rightControl)), key(m_keys.up(kKeyC, rightControl))},
         {"down", "start@0.15", "discard@0.3"}},
        {"Ctrl+C within the start delay", 0.05, {key(m_keys.down(kKeyC, rightControl))}, {"down"}},
        {"Ctrl+click after the start",
         0.3,
         {pointer(PointerEvent::Type::buttonDown, field),
          pointer(PointerEvent::Type::buttonUp, field)},
         {"down", "start@0.15", "discard@0.3"}},
        {"Ctrl+click within the start delay",
         0.05,
         {pointer(PointerEvent::Type::buttonDown, field)},
         {"down"}},
        {"Ctrl+wheel after the start",
         0.3,
         {pointer(PointerEvent::Type::scrolled, field)},
         {"down", "start@0.15", "discard@0.3"}},
        {"Shift joins after the start",
         0.3,
         {key(m_keys.flags(keycode::kLeftShift, rightControl | kShift | kLeftShift))},
         {"down", "start@0.15", "discard@0.3"}},
        {"a click on the program's pill",
         0.3,
         {pointer(PointerEvent::Type::buttonDown, pill)},
         {"down", "start@0.15", "up 2", "stop@2"}},
        {"a move of the pointer",
         0.3,
         {pointer(PointerEvent::Type::moved, field)},
         {"down", "start@0.15", "up 2", "stop@2"}},
    };
    // One window of this very process covers 0 to 100 in both directions. The pill point (50, 50)
    // lies in it and the field point (500, 500) does not, which is all that separates the two
    // click cases.
    m_windows.setWindows({QVariantMap{
        {"pid", QCoreApplication::applicationPid()},
        {"layer", 101},
        {"bounds", QVariantMap{{"X", 0}, {"Y", 0}, {"Width", 100}, {"Height", 100}}}}});
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        tests::KeysFixture keys;
        // Chosen before start(), so the key works under this rule from its first event.
        keys.desktop.setHoldChords(platform::HoldChords::anyInput);
        keys.shortcuts.setCurrent(ShortcutKind::talk, Shortcut::defaultTalk());
        FnKey fnKey{keys.shortcuts, keys.workspace};
        QStringList log;
        const auto now = [&keys] { return QString::number(keys.time.now()); };
        fnKey.onStart = [&] { log.push_back("start@" + now()); };
        fnKey.onStop = [&] { log.push_back("stop@" + now()); };
        fnKey.onDiscard = [&] { log.push_back("discard@" + now()); };
        fnKey.onPress = [&](bool down, double held) {
            log.push_back(down ? QStringLiteral("down") : "up " + QString::number(held));
        };
        fnKey.start();
        // Right Ctrl itself passes, both here and at its release, because applications need to see
        // the modifier for their chords.
        EXPECT_EQ(keys.desktop.postKey(keys.flags(keycode::kRightControl, rightControl)), kP);
        keys.time.advance(each.at);
        for (const Input& input : each.input)
            EXPECT_EQ(input(keys), kP) << "the chord's input reaches the application";
        // Brings each case to time 2, whether its input came at 0.05 or at 0.3, so the hold is
        // equally long in all of them.
        keys.time.advance(2 - keys.time.now());
        EXPECT_EQ(keys.desktop.postKey(keys.flags(keycode::kRightControl, 0)), kP);
        keys.time.advance(1);
        EXPECT_EQ(log, each.log);
    }
}

TEST_F(FnKeyTest, WhereChordsTakeKeysBeforeTheStartAClickDuringTheHoldIsTheUsersOwn)
{
    useTalk(Shortcut::defaultTalk());
    startKey();
    const auto rightControl = kControl | kRightControl;
    // run() ends by advancing 1 s, so the recording has started at 0.15 and the click below falls
    // at time 1. Neither the click nor Ctrl+C at 1.2 ends the hold early: the release at 2 is
    // reported and stops the recording as usual.
    run({{0, m_keys.flags(keycode::kRightControl, rightControl)}});
    m_keys.desktop.postPointer({.type = platform::PointerEvent::Type::buttonDown,
                                .position = QPointF(500, 500),
                                .flags = rightControl});
    run({{1.2, m_keys.down(kKeyC, rightControl)}, {2, m_keys.flags(keycode::kRightControl, 0)}});
    EXPECT_EQ(m_log, (QStringList{"down", "start@0.15", "up 2", "stop@2"}));
}

// The talk key is off when fn goes down and on when it comes up. The verdict of the release must
// follow that of the press: if it were swallowed, the system would go on believing that fn is
// held.
TEST_F(FnKeyTest, AnFnReleaseIsSwallowedOnlyWhenItsPressWas)
{
    useTalk(Shortcut::fnKey());
    m_keys.store->setBool("fnHotkey", false);
    startKey();
    EXPECT_EQ(m_keys.desktop.postKey(m_keys.flags(keycode::kFunction, kFunction)), kP);
    m_keys.store->setBool("fnHotkey", true);
    // The store was changed directly, so the change has to be announced by hand.
    m_keys.center.post(notification::kSettingsChanged);
    EXPECT_EQ(m_keys.desktop.postKey(m_keys.flags(keycode::kFunction, 0)), kP)
        << "its press reached the system, so its release does too";
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(FnKeyTest, OneSidedModifierPressesAlwaysReachTheSystem)
{
    // The three values are the modifiers, the key, and the key code of the one side that counts.
    // Without a key in the middle the modifier alone is the talk key.
    useTalk({kOption, std::nullopt, keycode::kRightOption});
    startKey();
    auto verdicts =
        run({{0, m_keys.flags(keycode::kLeftOption, kOption | kLeftOption)},
             {0.1, m_keys.flags(keycode::kRightOption, kOption | kLeftOption | kRightOption)},
             {0.5, m_keys.flags(keycode::kRightOption, kOption | kLeftOption)},
             {0.6, m_keys.flags(keycode::kLeftOption, 0)}});
    EXPECT_EQ(verdicts, (std::vector<TapVerdict>{kP, kP, kP, kP}));
    EXPECT_TRUE(m_log.isEmpty()) << "both sides held is no press";

    // With the left key up, the same right key is a press: it starts after the usual delay at
    // 2.15, and the hold of 1 s stops at 3.
    verdicts = run({{2, m_keys.flags(keycode::kRightOption, kOption | kRightOption)},
                    {3, m_keys.flags(keycode::kRightOption, 0)}});
    EXPECT_EQ(verdicts, (std::vector<TapVerdict>{kP, kP}));
    EXPECT_EQ(m_log, (QStringList{"down", "start@2.15", "up 1", "stop@3"}));
    EXPECT_TRUE(m_keys.desktop.keyClaims(m_keys.desktop.tapList().front().tapID).empty())
        << "nothing to hold back for a one-sided modifier";
}

TEST_F(FnKeyTest, KeyFormNeedsTheExactModifiersAndSwallowsItsRepeats)
{
    const Shortcut optionSpace{kOption, keycode::kSpace, std::nullopt};
    useTalk(optionSpace);
    startKey();
    const auto flagsOf = kOption | kLeftOption;
    const auto verdicts = run({{0, m_keys.down(49, flagsOf)},
                               {0.2, m_keys.down(49, flagsOf, true)},
                               {0.7, m_keys.up(49, flagsOf)},
                               {1, m_keys.down(49, flagsOf | kShift | kLeftShift)},
                               {1.1, m_keys.up(49, flagsOf | kShift | kLeftShift)},
                               {2, m_keys.down(49, 0)}});
    EXPECT_EQ(verdicts, (std::vector<TapVerdict>{kS, kS, kS, kP, kP, kP}));
    EXPECT_EQ(m_log, (QStringList{"down", "start@0", "up 0.7", "stop@0.7"}));
}

// The events carry kFunction although the shortcut asks for no modifiers, so that flag has to be
// left out of the comparison. The tap of 0.1 s starts at 0 and, being under 0.5 s, does not stop.
TEST_F(FnKeyTest, AnFKeyMatchesWithOrWithoutTheFunctionFlag)
{
    useTalk({0, std::uint16_t(97), std::nullopt});
    startKey();
    const auto verdicts = run({{0, m_keys.down(97, kFunction)}, {0.1, m_keys.up(97, kFunction)}});
    EXPECT_EQ(verdicts, (std::vector<TapVerdict>{kS, kS}));
    EXPECT_EQ(m_log, (QStringList{"down", "start@0", "up 0.1"}));
}

TEST_F(FnKeyTest, TheTapHoldsBackOnlyWhatTheTalkKeyNeedsAndNothingDuringACapture)
{
    useTalk(Shortcut::fnKey());
    startKey();
    const int tap = m_keys.desktop.tapList().front().tapID;
    EXPECT_EQ(m_keys.desktop.keyClaims(tap),
              (std::vector<platform::KeyClaim>{{keycode::kFunction, std::nullopt}}));

    // While a new shortcut is being captured, the tap gives up its claims and even the current
    // talk key passes, so that the user can press it as the new choice.
    m_keys.shortcuts.setCapturing(true);
    EXPECT_TRUE(m_keys.desktop.keyClaims(tap).empty());
    EXPECT_EQ(m_keys.desktop.postKey(m_keys.flags(keycode::kFunction, kFunction)), kP);
    m_keys.shortcuts.setCapturing(false);

    // The claim follows the new shortcut on the same tap. It names Space with Option only; the fn
    // flag is not part of it.
    useTalk({kOption | kFunction, keycode::kSpace, std::nullopt});
    EXPECT_EQ(m_keys.desktop.keyClaims(tap),
              (std::vector<platform::KeyClaim>{{keycode::kSpace, kOption}}));
}

TEST_F(FnKeyTest, TheProgramsOwnKeystrokesAreNeitherTheTalkKeyNorACombination)
{
    // Takes the event by value, so the mark goes on a copy. The origin is the only thing that sets
    // these keystrokes apart from the user's.
    auto own = [](KeyEvent event) {
        event.origin = KeyEvent::Origin::thisProcess;
        return event;
    };
    const auto ctrl = kControl | kLeftControl;
    // The paste chord as the program posts it, 0.01 s from the given time.
    auto pasteAt = [&](double at) {
        return std::vector<Step>{{at, own(m_keys.flags(keycode::kLeftControl, ctrl))},
                                 {at + 0.01, own(m_keys.down(keycode::kV, ctrl))},
                                 {at + 0.01, own(m_keys.up(keycode::kV, ctrl))},
                                 {at + 0.01, own(m_keys.flags(keycode::kLeftControl, 0))}};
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
         {kControl, std::nullopt, keycode::kLeftControl},
         pasteAt(0),
         {}},
        {"Right Ctrl: the paste chord is no combination with the user's pending press",
         {kControl, std::nullopt, keycode::kRightControl},
         {{0, m_keys.flags(keycode::kRightControl, kControl | kRightControl)},
          {0.05, own(m_keys.flags(keycode::kLeftControl, ctrl | kRightControl))},
          {0.06, own(m_keys.down(keycode::kV, ctrl | kRightControl))},
          {0.06, own(m_keys.up(keycode::kV, ctrl | kRightControl))},
          {0.06, own(m_keys.flags(keycode::kLeftControl, kControl | kRightControl))},
          {0.3, m_keys.flags(keycode::kRightControl, 0)}},
         {"down", "start@0.15", "up 0.3"}},
        {"Ctrl and Shift: the program's Ctrl beside the user's Shift is no press",
         {kControl | kShift, std::nullopt, std::nullopt},
         {{0, m_keys.flags(keycode::kLeftShift, kShift | kLeftShift)},
          {0.1, own(m_keys.flags(keycode::kLeftControl, ctrl | kShift | kLeftShift))},
          {0.2, own(m_keys.flags(keycode::kLeftControl, kShift | kLeftShift))},
          {0.3, m_keys.flags(keycode::kLeftShift, 0)}},
         {}},
        {"Ctrl+V: the paste chord is not the talk key and passes",
         {kControl, keycode::kV, std::nullopt},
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
            // The user's own events in these cases are bare modifiers, so they pass as well.
            EXPECT_EQ(freshKeys.desktop.postKey(step.event), kP);
        }
        freshKeys.time.advance(1);
        EXPECT_EQ(seen, c.log);
    }
}

// The callback and the time are two different things. Return with Shift calls onReturnPressed but
// leaves lastReturnAt() empty; Keypad Enter without modifiers does both. With the autorepeat
// ignored, three events give two calls.
TEST_F(FnKeyTest, ReturnPressesAreNotedWithoutShiftOrOption)
{
    useTalk(Shortcut::fnKey());
    int returns = 0;
    m_key.onReturnPressed = [&] { ++returns; };
    startKey();
    m_keys.desktop.postKey(m_keys.down(keycode::kReturnKey, kShift | kLeftShift));
    EXPECT_FALSE(m_key.lastReturnAt());
    m_keys.desktop.postKey(m_keys.down(keycode::kKeypadEnter));
    EXPECT_TRUE(m_key.lastReturnAt());
    m_keys.desktop.postKey(m_keys.down(keycode::kKeypadEnter, 0, true));
    EXPECT_EQ(returns, 2) << "autorepeats are ignored";
}

TEST_F(FnKeyTest, WithoutATapTheMonitorsWatchAndTheTapIsRetried)
{
    useTalk(Shortcut::fnKey());
    m_keys.desktop.setRefusesTaps(true);
    // Started directly, because startKey() insists on a tap and would fail here.
    m_key.start();
    EXPECT_TRUE(m_key.watchesOnly());
    m_keys.time.advance(0);
    m_keys.desktop.postKey(m_keys.flags(keycode::kFunction, kFunction));
    EXPECT_EQ(m_keys.desktop.postKey(m_keys.flags(keycode::kFunction, 0)), kP)
        << "monitors cannot swallow";

    // Taps are allowed again without telling the key, which must find out by its own retry within
    // the next 3 s and then leave the watching mode.
    m_keys.desktop.setRefusesTaps(false);
    m_keys.time.advance(3);
    EXPECT_TRUE(m_key.hasTap());
    EXPECT_FALSE(m_key.watchesOnly());
}

} // namespace
} // namespace quillon::input
