// The simulated desktop holds back only what a tap claimed, as a desktop that grabs keys would.
#include "platform/sim/SimInputEvents.h"

#include "core/VirtualTime.h"

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

using sim::SimInputEvents;

KeyEvent key(KeyEvent::Type type, std::uint16_t code, std::uint64_t flags = 0)
{
    return {.type = type, .keyCode = code, .flags = flags};
}

TEST(SimInputEvents, SwallowsOnlyClaimedKeysAndTheirReleases)
{
    SimInputEvents desktop;
    // The tap would swallow whatever it is asked about, so each pass expected below comes from the
    // claims and not from the tap.
    const auto tap = desktop.installKeyTap([](const KeyEvent&) { return TapVerdict::swallow; });
    ASSERT_TRUE(tap);
    desktop.setKeyClaims(*tap, {{.keyCode = 49, .modifiers = modifier::kOption}});

    struct Case
    {
        const char* name;
        KeyEvent event;
        TapVerdict expected;
    };
    // The rows run in order on one desktop and depend on each other. The same release of key 49 is
    // swallowed in the second row, after a swallowed press, and passes in the fourth, after a
    // press that passed with Shift added.
    const Case cases[] = {
        {"claimed key with its modifiers", key(KeyEvent::Type::keyDown, 49, modifier::kOption),
         TapVerdict::swallow},
        {"its release, whatever the modifiers", key(KeyEvent::Type::keyUp, 49),
         TapVerdict::swallow},
        {"claimed key with one more modifier",
         key(KeyEvent::Type::keyDown, 49, modifier::kOption | modifier::kShift), TapVerdict::pass},
        {"release of a press that passed", key(KeyEvent::Type::keyUp, 49), TapVerdict::pass},
        {"another key", key(KeyEvent::Type::keyDown, 0, modifier::kOption), TapVerdict::pass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktop.postKey(c.event), c.expected);
    }
    // Five keys were posted and two swallowed, which leaves three delivered.
    EXPECT_EQ(desktop.deliveredKeys().size(), 3u);
}

TEST(SimInputEvents, NewTapsGoToTheFrontAndRemovingOneReleasesItsClaims)
{
    SimInputEvents desktop;
    int foreignSaw = 0;
    // This tap is added first and swallows too, so a swallow verdict alone does not show which tap
    // gave it; foreignSaw does.
    desktop.addForeignTap({.eventsOfInterest = kKeyEventsMask, .tappingProcess = 200},
                          [&](const KeyEvent&) {
                              ++foreignSaw;
                              return TapVerdict::swallow;
                          });
    const auto ours = desktop.installKeyTap([](const KeyEvent&) { return TapVerdict::swallow; });
    // A claim without modifiers, although the event posted below carries the kFunction flag.
    desktop.setKeyClaims(*ours, {{.keyCode = keycode::kFunction}});
    ASSERT_EQ(desktop.tapList().front().tapID, *ours);

    EXPECT_EQ(desktop.postKey(key(KeyEvent::Type::flagsChanged, 63, modifier::kFunction)),
              TapVerdict::swallow);
    EXPECT_EQ(foreignSaw, 0);

    desktop.removeTap(*ours);
    // The foreign tap now gives this verdict. It was never given claims, yet its swallow counts.
    EXPECT_EQ(desktop.postKey(key(KeyEvent::Type::flagsChanged, 63)), TapVerdict::swallow);
    EXPECT_EQ(foreignSaw, 1);
}

TEST(SimInputEvents, HotKeysFireOnTheMainExecutorUnlessTaken)
{
    VirtualTime time;
    SimInputEvents desktop;
    // The combination is marked as taken before registering, and registerHotKey then returns no
    // token.
    desktop.setHotKeyTaken(15, modifier::kOption | modifier::kCommand, true);
    EXPECT_FALSE(desktop.registerHotKey(15, modifier::kOption | modifier::kCommand, [] {}));

    int fired = 0;
    const auto token =
        desktop.registerHotKey(9, modifier::kControl | modifier::kOption, [&] { ++fired; });
    ASSERT_TRUE(token);
    EXPECT_EQ(
        desktop.postKey(key(KeyEvent::Type::keyDown, 9, modifier::kControl | modifier::kOption)),
        TapVerdict::swallow);
    // postKey has already answered swallow, but the callback is only queued: it runs from
    // runPending, not inside postKey. Code that posts a key must not expect its effect at once.
    EXPECT_EQ(fired, 0);
    time.runPending();
    EXPECT_EQ(fired, 1);

    // The same press that was swallowed above passes once the token is given back, so the
    // registration alone held it back.
    desktop.unregisterHotKey(*token);
    EXPECT_EQ(
        desktop.postKey(key(KeyEvent::Type::keyDown, 9, modifier::kControl | modifier::kOption)),
        TapVerdict::pass);
}

TEST(SimInputEvents, ButtonTapsHoldBackTheirButtonsOnly)
{
    SimInputEvents desktop;
    // As with the key tap, the handler swallows everything; the claim on the middle button is what
    // lets back and left pass.
    const auto tap =
        desktop.installButtonTap([](const PointerEvent&) { return TapVerdict::swallow; });
    desktop.setButtonClaims(*tap, {mousebutton::kMiddle});
    EXPECT_EQ(desktop.postPointer(
                  {.type = PointerEvent::Type::buttonDown, .button = mousebutton::kMiddle}),
              TapVerdict::swallow);
    EXPECT_EQ(
        desktop.postPointer({.type = PointerEvent::Type::buttonDown, .button = mousebutton::kBack}),
        TapVerdict::pass);
    EXPECT_EQ(
        desktop.postPointer({.type = PointerEvent::Type::buttonDown, .button = mousebutton::kLeft}),
        TapVerdict::pass);
}

} // namespace
} // namespace quillon::platform
