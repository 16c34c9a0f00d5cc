/*
 * Looks up keys, buttons and modifiers in small constant tables that pair an X11 number with a
 * canonical one. Each pair is stored once and scanned from either side, so the two directions of a
 * key or button cannot drift apart. The functions keep no state and may be called in any order. A
 * code missing from its table is no error: it comes back as nullopt or 0.
 */
#include "platform/linux/X11KeyCodes.h"

#include "platform/KeyCodes.h"

#include <X11/X.h>

#include <array>
#include <utility>

namespace quillon::platform::x11 {

namespace {

// X servers number keys as the kernel's evdev codes plus 8.
constexpr unsigned kEvdevOffset = 8;

// Kernel (evdev) key code → canonical key code.
constexpr std::array<std::pair<unsigned, std::uint16_t>, 113> kEvdevToCanonical{{
    {1, 53},    {2, 18},    {3, 19},    {4, 20},    {5, 21},    {6, 23},    {7, 22},    {8, 26},
    {9, 28},    {10, 25},   {11, 29},   {12, 27},   {13, 24},   {14, 51},   {15, 48},   {16, 12},
    {17, 13},   {18, 14},   {19, 15},   {20, 17},   {21, 16},   {22, 32},   {23, 34},   {24, 31},
    {25, 35},   {26, 33},   {27, 30},   {28, 36},   {29, 59},   {30, 0},    {31, 1},    {32, 2},
    {33, 3},    {34, 5},    {35, 4},    {36, 38},   {37, 40},   {38, 37},   {39, 41},   {40, 39},
    {41, 50},   {42, 56},   {43, 42},   {44, 6},    {45, 7},    {46, 8},    {47, 9},    {48, 11},
    {49, 45},   {50, 46},   {51, 43},   {52, 47},   {53, 44},   {54, 60},   {55, 67},   {56, 58},
    {57, 49},   {58, 57},   {59, 122},  {60, 120},  {61, 99},   {62, 118},  {63, 96},   {64, 97},
    {65, 98},   {66, 100},  {67, 101},  {68, 109},  {69, 71},   {71, 89},   {72, 91},   {73, 92},
    {74, 78},   {75, 86},   {76, 87},   {77, 88},   {78, 69},   {79, 83},   {80, 84},   {81, 85},
    {82, 82},   {83, 65},   {86, 10},   {87, 103},  {88, 111},  {96, 76},   {97, 62},   {98, 75},
    {100, 61},  {102, 115}, {103, 126}, {104, 116}, {105, 123}, {106, 124}, {107, 119}, {108, 125},
    {109, 121}, {110, 114}, {111, 117}, {113, 74},  {114, 73},  {115, 72},  {117, 81},  {125, 55},  {126, 54},
    {183, 105}, {184, 107}, {185, 113}, {186, 106}, {187, 64},  {188, 79},  {189, 80},  {190, 90},
}};

// One modifier key: bits joins the general flag, which either side sets, with the bit that tells
// left from right.
struct ModifierKey
{
    std::uint16_t keyCode;
    std::uint64_t bits;
};

constexpr std::array<ModifierKey, 8> kModifierKeys{{
    {keycode::kLeftCommand, modifier::kCommand | modifier::kLeftCommand},
    {keycode::kRightCommand, modifier::kCommand | modifier::kRightCommand},
    {keycode::kLeftOption, modifier::kOption | modifier::kLeftOption},
    {keycode::kRightOption, modifier::kOption | modifier::kRightOption},
    {keycode::kLeftControl, modifier::kControl | modifier::kLeftControl},
    {keycode::kRightControl, modifier::kControl | modifier::kRightControl},
    {keycode::kLeftShift, modifier::kShift | modifier::kLeftShift},
    {keycode::kRightShift, modifier::kShift | modifier::kRightShift},
}};

constexpr std::array<std::pair<unsigned, int>, 5> kButtons{{
    {1, mousebutton::kLeft},
    {3, mousebutton::kRight},
    {2, mousebutton::kMiddle},
    {8, mousebutton::kBack},
    {9, mousebutton::kForward},
}};

} // namespace

// Scans the table with the offset added to its kernel side: X code 38 matches kernel code 30 and
// gives canonical 0. As 0 is a real key, a miss has to be nullopt.
std::optional<std::uint16_t> canonicalKeyCode(unsigned xKeyCode)
{
    for (const auto& [evdev, canonical] : kEvdevToCanonical) {
        if (evdev + kEvdevOffset == xKeyCode)
            return canonical;
    }
    return std::nullopt;
}

std::optional<unsigned> xKeyCode(std::uint16_t canonical)
{
    for (const auto& [evdev, code] : kEvdevToCanonical) {
        if (code == canonical)
            return evdev + kEvdevOffset;
    }
    return std::nullopt;
}

std::optional<int> canonicalButton(unsigned xButton)
{
    for (const auto& [x, canonical] : kButtons) {
        if (x == xButton)
            return canonical;
    }
    return std::nullopt;
}

// Gives 0 when no X button matches. X takes 0 as AnyButton in a button grab, so test for it before
// passing the result on.
unsigned xButton(int canonical)
{
    for (const auto& [x, code] : kButtons) {
        if (code == canonical)
            return x;
    }
    return 0;
}

std::uint64_t modifierBits(std::uint16_t canonical)
{
    // This key has no left or right variant, so it is answered ahead of the table.
    if (canonical == keycode::kFunction)
        return modifier::kFunction;
    for (const ModifierKey& key : kModifierKeys) {
        if (key.keyCode == canonical)
            return key.bits;
    }
    return 0;
}

bool isModifierKey(std::uint16_t canonical)
{
    // Caps Lock has no entry in kModifierKeys, so modifierBits gives 0 for it and it must be named
    // here.
    return canonical == keycode::kCapsLock || modifierBits(canonical) != 0;
}

unsigned xModifierMask(std::uint64_t flags)
{
    // Only the four general flags are tested, so the function flag leaves no trace in the mask.
    // Shift with command gives ShiftMask | Mod4Mask, 1 | 64 = 65.
    unsigned mask = 0;
    if (flags & modifier::kShift)
        mask |= ShiftMask;
    if (flags & modifier::kControl)
        mask |= ControlMask;
    if (flags & modifier::kOption)
        mask |= Mod1Mask;
    if (flags & modifier::kCommand)
        mask |= Mod4Mask;
    return mask;
}

} // namespace quillon::platform::x11
