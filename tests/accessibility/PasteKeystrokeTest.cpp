/*
 * Checks which key is used to paste, what gets posted, and how long the paste waits while the user
 * still holds modifier keys. The key lookup runs against small maps from key code to typed text.
 * Posting and waiting run against simulated input events installed through a scoped object, which
 * report chosen modifier flags and record what was posted. The wait is driven by virtual time, and
 * the step it runs at the end stores its arguments in m_result for the tests to check.
 */
#include "accessibility/PasteKeystroke.h"

#include "core/VirtualTime.h"
#include "platform/KeyCodes.h"
#include "platform/sim/SimInputEvents.h"

#include <QMap>

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(PasteKeystroke, TheKeyThatTypesVInTheLayout)
{
    using Layout = QMap<std::uint16_t, QString>;
    struct Case
    {
        const char* label;
        Layout layout;
        std::optional<std::uint16_t> expected;
    };
    // Codes 47 and 60 both type v in the second row, and the lower one wins. In the last row code
    // 128 types v and is still not found, so the search ends below it.
    const Case cases[] = {
        {"US: the fast path", {{0, "a"}, {9, "v"}}, 9},
        {"Dvorak: the first key typing v", {{9, "k"}, {47, "v"}, {60, "v"}}, 47},
        {"upper case output counts", {{9, "x"}, {20, "V"}}, 20},
        {"no key types v", {{9, "k"}, {0, "a"}, {128, "v"}}, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        auto translate = [&](std::uint16_t code) -> std::optional<QString> {
            if (!each.layout.contains(code))
                return std::nullopt;
            return each.layout.value(code);
        };
        // The layouts mostly answer a lower case v to the upper case V asked for, so the match has
        // to ignore case.
        EXPECT_EQ(AX::keyCodeForCharacter(translate, "V"), each.expected);
    }
}

TEST(PasteKeystroke, ThePosterSaysWhetherItPosted)
{
    platform::sim::SimInputEvents events;
    platform::ScopedInputEvents scopedEvents{events};
    events.setPhysicalModifierFlags(modifier::kShift);
    EXPECT_TRUE(AX::sendPasteKeystroke());
    // Exactly the paste modifier, whatever the user still holds.
    using Keystroke = platform::sim::SimInputEvents::Keystroke;
    EXPECT_EQ(events.postedKeystrokes(),
              (std::vector<Keystroke>{{keycode::kV, modifier::kCommand}}));
    events.setRefusesKeystrokes(true);
    EXPECT_FALSE(AX::sendPasteKeystroke());
}

class ModifierWait : public testing::Test
{
protected:
    VirtualTime m_time;
    platform::sim::SimInputEvents m_events;
    platform::ScopedInputEvents m_scoped{m_events};
    // Empty until the step has run; then the milliseconds waited and the modifier flags still
    // held.
    std::optional<std::pair<std::int64_t, std::uint64_t>> m_result;

    void start(double limit = 0.8)
    {
        AX::pasteWhenModifiersReleased(m_time.now(), limit,
                                       [this](std::int64_t ms, std::uint64_t left) {
                                           EXPECT_FALSE(m_result) << "the step runs once";
                                           m_result = {ms, left};
                                       });
    }
};

TEST_F(ModifierWait, ReleasedModifiersRunTheStepAtOnce)
{
    m_events.setPhysicalModifierFlags(0x10000 | modifier::kFunction); // Caps Lock and Fn
    start();
    ASSERT_TRUE(m_result);
    EXPECT_EQ(m_result->first, 0);
    EXPECT_EQ(m_result->second, 0u);
}

TEST_F(ModifierWait, TheStepWaitsForTheRelease)
{
    m_events.setPhysicalModifierFlags(modifier::kOption);
    // The release is queued on virtual time, so it comes only once advance() is called, after the
    // check that nothing has run yet.
    m_time.main().postAfter(Seconds(0.3), [this] { m_events.setPhysicalModifierFlags(0); });
    start();
    EXPECT_FALSE(m_result);
    m_time.advance(1.0);
    ASSERT_TRUE(m_result);
    EXPECT_NEAR(double(m_result->first), 300, 20);
    EXPECT_EQ(m_result->second, 0u);
}

TEST_F(ModifierWait, TheLimitEndsTheWaitWithTheKeysStillHeld)
{
    m_events.setPhysicalModifierFlags(modifier::kCommand);
    start();
    m_time.advance(2.0);
    ASSERT_TRUE(m_result);
    EXPECT_GE(m_result->first, 800);
    EXPECT_LT(m_result->first, 820);
    EXPECT_EQ(m_result->second, modifier::kCommand);
}

TEST(PasteKeystroke, ModifierNames)
{
    EXPECT_EQ(AX::modifierNames(0), "");
    EXPECT_EQ(AX::modifierNames(0x1e0000), "ctrl,opt,shift,cmd");
    EXPECT_EQ(AX::modifierNames(0x900000), "cmd,fn");
    // 0x10000 is the Caps Lock bit used above. It has no name, so the text is empty, as for no
    // flags at all.
    EXPECT_EQ(AX::modifierNames(0x10000), "");
}

} // namespace
} // namespace quillon
