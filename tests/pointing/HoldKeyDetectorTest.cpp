/*
 * Replays scripted modifier and key events against the pointer hold detector on a virtual clock
 * and compares the moments at which a hold starts, ends or is cancelled. play() builds a fresh
 * detector for a script, arms one timer per event and a repeating tick, advances the clock and
 * returns the three lists of times, which expectTimes() compares within about one tick. Runs share
 * no state, since clock, detector and result are local to play().
 */
#include "pointing/HoldKeyDetector.h"
#include "core/Timer.h"
#include "core/VirtualTime.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::modifier;

namespace {

// Both the general Control bit and the left key's own bit are set, the same pairing the scripts
// use for Option, Shift and Command.
constexpr std::uint64_t kControlDown = kControl | kLeftControl;

struct Event
{
    double at;
    // When flags is set, keyCode is not read. 0 is a value here, all modifiers released, and
    // differs from nullopt: {0.6, 0} is a release, while {0.05, std::nullopt, 0} presses key code
    // 0.
    std::optional<std::uint64_t> flags;        // a flags-changed event
    std::optional<std::uint16_t> keyCode = {}; // else a key press
};

struct Timeline
{
    std::vector<double> starts, ends, cancels;
};

// Runs the detector on the virtual clock: events at their times, ticks every 10 ms.
Timeline play(PointerHoldKey key, const TalkShortcut& talk, const std::vector<Event>& events,
              double seconds = 1.5, std::function<std::uint64_t(double)> physical = {})
{
    VirtualTime time;
    HoldKeyDetector::FlagsSource source;
    // With no physical given, the detector gets an empty source and learns of the keys from the
    // script's events.
    if (physical)
        source = [&time, physical] { return physical(time.now()); };
    HoldKeyDetector detector(key, talk, source);
    Timeline result;
    detector.onStart = [&](double t) { result.starts.push_back(t); };
    detector.onEnd = [&](double t) { result.ends.push_back(t); };
    detector.onCancel = [&](double t) { result.cancels.push_back(t); };
    std::vector<Timer> timers;
    for (const Event& e : events) {
        timers.push_back(Timer::once(time.main(), Seconds(e.at), [&detector, &time, e] {
            if (e.flags)
                detector.flagsChanged(*e.flags, time.now());
            else
                detector.keyDown(e.keyCode, time.now());
        }));
    }
    Timer ticks = Timer::repeating(time.main(), Seconds(0.01), [&] { detector.tick(time.now()); });
    time.advance(seconds);
    return result;
}

void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected,
                 const char* what)
{
    // A failed ASSERT leaves this helper, not the calling test. It has to come first because the
    // loop indexes expected by the size of actual.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    // The tolerance is one 10 ms tick plus a little: no event falls on the end of the wait, so a
    // start due at 0.2 s is reported by a tick and may come at 0.21.
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 0.011) << what << " " << i;
}

const TalkShortcut kFnTalk = TalkShortcut::fnKey();

} // namespace

TEST(HoldKeyDetector, CleanHoldStartsAfterAFifthOfASecondAndEndsAtTheRelease)
{
    const Timeline t = play(PointerHoldKey::control, kFnTalk, {{0, kControlDown}, {0.6, 0}});
    expectTimes(t.starts, {0.2}, "starts");
    expectTimes(t.ends, {0.6}, "ends");
    EXPECT_TRUE(t.cancels.empty());
}

// A wait begins when the pointer key is down with no modifiers but the talk key's: Control pressed
// at 0.3 s starts at 0.5. In the last row Control goes down at 0 and starts at 0.2, Command joins
// at 0.3 and cancels, then goes up at 0.4 with Control still down, and a new wait gives the start
// at 0.6. A key or chord before the start leaves all three lists empty, cancels included.
TEST(HoldKeyDetector, TransitionTable)
{
    struct Case
    {
        const char* name;
        PointerHoldKey key;
        TalkShortcut talk;
        std::vector<Event> events;
        std::vector<double> starts, ends, cancels;
    } cases[] = {
        {"released before 0.2 s",
         PointerHoldKey::control,
         kFnTalk,
         {{0, kControlDown}, {0.15, 0}},
         {},
         {},
         {}},
        {"a key within 0.2 s",
         PointerHoldKey::control,
         kFnTalk,
         {{0, kControlDown}, {0.05, std::nullopt, 0}, {0.4, 0}},
         {},
         {},
         {}},
        {"a chord with Shift",
         PointerHoldKey::control,
         kFnTalk,
         {{0, kControlDown}, {0.1, kControlDown | kShift | kLeftShift}, {0.5, 0}},
         {},
         {},
         {}},
        {"a key during the hold cancels",
         PointerHoldKey::control,
         kFnTalk,
         {{0, kControlDown}, {0.5, std::nullopt, 0}, {0.8, 0}},
         {0.2},
         {},
         {0.5}},
        {"Function of the talk key is no chord",
         PointerHoldKey::control,
         kFnTalk,
         {{0, kFunction}, {0.3, kFunction | kControlDown}, {0.9, kFunction}},
         {0.5},
         {0.9},
         {}},
        {"the talk key's own Option is no chord",
         PointerHoldKey::control,
         {kOption, std::nullopt, 61},
         {{0, kOption | kRightOption},
          {0.3, kOption | kRightOption | kControlDown},
          {0.9, kOption | kRightOption}},
         {0.5},
         {0.9},
         {}},
        {"right Option alone for rightOption",
         PointerHoldKey::rightOption,
         kFnTalk,
         {{0, kOption | kRightOption}, {0.6, 0}},
         {0.2},
         {0.6},
         {}},
        {"left Option does not count for rightOption",
         PointerHoldKey::rightOption,
         kFnTalk,
         {{0, kOption | kLeftOption}, {0.6, 0}},
         {},
         {},
         {}},
        {"both Option keys spoil rightOption",
         PointerHoldKey::rightOption,
         kFnTalk,
         {{0, kOption | kLeftOption | kRightOption}, {0.6, 0}},
         {},
         {},
         {}},
        {"two holds",
         PointerHoldKey::control,
         kFnTalk,
         {{0, kControlDown}, {0.5, 0}, {0.7, kControlDown}, {1.2, 0}},
         {0.2, 0.9},
         {0.5, 1.2},
         {}},
        {"Option-Space talk key with auto-repeat",
         PointerHoldKey::control,
         {kOption, std::uint16_t(49), std::nullopt},
         {{0, kOption | kLeftOption},
          {0.02, std::nullopt, 49},
          {0.3, kOption | kLeftOption | kControlDown},
          {0.4, std::nullopt, 49},
          {0.45, std::nullopt, 49},
          {0.9, kOption | kLeftOption}},
         {0.5},
         {0.9},
         {}},
        {"released chord modifier re-arms",
         PointerHoldKey::control,
         kFnTalk,
         {{0, kControlDown},
          {0.3, kControlDown | kCommand | kLeftCommand},
          {0.4, kControlDown},
          {0.9, 0}},
         {0.2, 0.6},
         {0.9},
         {0.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Timeline t = play(c.key, c.talk, c.events);
        expectTimes(t.starts, c.starts, "starts");
        expectTimes(t.ends, c.ends, "ends");
        expectTimes(t.cancels, c.cancels, "cancels");
    }
}

// No release event is scripted; the physical state turns to 0 from 0.7 s on, and a tick then ends
// the hold. The second run keeps Control physically down and shows that ticks alone do not end it.
TEST(HoldKeyDetector, LostReleaseEndsAtTheNextTickThatSeesTheKeyUp)
{
    const Timeline lost = play(PointerHoldKey::control, kFnTalk, {{0, kControlDown}}, 1.2,
                               [](double now) { return now < 0.7 ? kControlDown : 0; });
    expectTimes(lost.starts, {0.2}, "starts");
    expectTimes(lost.ends, {0.7}, "ends");

    const Timeline held = play(PointerHoldKey::control, kFnTalk, {{0, kControlDown}}, 1.2,
                               [](double) { return kControlDown; });
    expectTimes(held.starts, {0.2}, "starts");
    EXPECT_TRUE(held.ends.empty());
}
