// X11 key codes and buttons map to the stored codes by key position, both ways.
#include "platform/linux/X11KeyCodes.h"

#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

namespace quillon::platform::x11 {
namespace {

TEST(X11KeyCodes, KeysMapByPositionBothWays)
{
    struct Case
    {
        const char* name;
        unsigned xKeyCode;
        std::uint16_t canonical;
    };
    // Each row is checked in both directions, so a key code may stand in one row only on either
    // side. The two numberings are unrelated: Return is 36 in both, while Space is 65 in X11 and
    // 49 as stored.
    const Case cases[] = {
        {"A", 38, 0},
        {"V", 55, keycode::kV},
        {"R", 27, 15},
        {"Return", 36, 36},
        {"Escape", 9, 53},
        {"Space", 65, 49},
        {"Right Ctrl", 105, 62},
        {"Left Ctrl", 37, 59},
        {"Right Alt", 108, 61},
        {"Left Super", 133, 55},
        {"F1", 67, 122},
        {"F5", 71, 96},
        {"F12", 96, 111},
        {"Left arrow", 113, 123},
        {"Page Down", 117, 121},
        {"Keypad Enter", 104, 76},
        {"Delete", 119, 117},
        {"Insert", 118, keycode::kInsert},
        {"F13", 191, 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canonicalKeyCode(c.xKeyCode), c.canonical);
        EXPECT_EQ(xKeyCode(c.canonical), c.xKeyCode);
    }
    // No key is an empty result and not code 0, because 0 is the stored code of A.
    EXPECT_FALSE(canonicalKeyCode(0));
    EXPECT_FALSE(xKeyCode(keycode::kFunction)) << "fn has no fixed X11 position";
}

TEST(X11KeyCodes, ButtonsAndModifiers)
{
    EXPECT_EQ(canonicalButton(2), mousebutton::kMiddle);
    EXPECT_EQ(canonicalButton(8), mousebutton::kBack);
    EXPECT_EQ(canonicalButton(9), mousebutton::kForward);
    EXPECT_FALSE(canonicalButton(4)) << "wheel";
    EXPECT_EQ(xButton(mousebutton::kRight), 3u);

    EXPECT_EQ(modifierBits(keycode::kRightControl), modifier::kControl | modifier::kRightControl);
    // Code 0 is the A key, an ordinary key, so it adds no modifier bits.
    EXPECT_EQ(modifierBits(0), 0u);
    EXPECT_TRUE(isModifierKey(keycode::kCapsLock));
    // Option gives bit 3 and Command bit 6, so the mask is 8 + 64 = 72; the kFunction bit is
    // dropped without spoiling the others.
    EXPECT_EQ(xModifierMask(modifier::kOption | modifier::kCommand | modifier::kFunction),
              (1u << 3) | (1u << 6)); // Mod1 | Mod4; fn has no X state
}

} // namespace
} // namespace quillon::platform::x11
