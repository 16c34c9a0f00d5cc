#pragma once
// The one value for every key combination the user assigns (talk key, toggle, paste-last): its
// stored JSON form, the tables of one-sided modifier keys and key names, the texts it is shown
// with, its menu key equivalent and the rules that compare key events with it.

#include "platform/KeyCodes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace quillon::input {

struct Shortcut
{
    // Device-independent modifier flags (modifier:: in KeyCodes.h).
    std::uint64_t modifiers = 0;
    // The non-modifier key; absent for a modifier-only shortcut.
    std::optional<std::uint16_t> keyCode;
    // The one one-sided modifier key (or fn) a modifier-only shortcut is made of.
    std::optional<std::uint16_t> side;

    bool operator==(const Shortcut&) const = default;

    // fn alone: the talk key of keyboards that send fn, and the key other dictation tools take.
    static Shortcut fnKey();
    // Right Ctrl alone: on most PC keyboards fn never reaches the system, so Linux talks with a
    // key that does.
    static Shortcut defaultTalk();
    static Shortcut defaultToggle();    // option-command-R
    static Shortcut defaultPasteLast(); // control-option-V

    bool usesFunction() const { return (modifiers & modifier::kFunction) != 0; }
    bool isFnKey() const { return *this == fnKey(); }

    // Compact JSON with "modifiers" and, when present, "keyCode" and "side".
    QByteArray toData() const;
    // Nothing when the data is not JSON, "modifiers" is missing or not an unsigned integer, or a
    // code is out of range.
    static std::optional<Shortcut> fromData(const QByteArray& data);

    QString displayText() const;

    struct KeyEquivalent
    {
        QString key;
        std::uint64_t modifiers = 0;
        bool operator==(const KeyEquivalent&) const = default;
    };
    KeyEquivalent menuKeyEquivalent() const;
};

// One row of the side-key table.
struct SideKey
{
    std::uint64_t flag;
    std::uint64_t bit;
    std::uint64_t otherBit;
    const char* symbol;        // the other platform's
    const char* name;          // Linux's
    std::optional<bool> right; // absent for fn
};
std::optional<SideKey> sideKey(std::uint16_t keyCode);

// The name of F1 to F20, the arrows, Home, End, Page Up, Page Down and Forward Delete.
std::optional<QString> tableKeyName(std::uint16_t keyCode);
// F1 to F20: keys a shortcut may use without a modifier.
bool isFunctionKey(std::uint16_t keyCode);
// The key as the desktop writes it (platform/InputEvents.h, KeyNaming).
QString keyName(std::uint16_t keyCode);
// What the key shows with the current layout, trimmed; none when it types nothing visible.
std::optional<QString> layoutCharacter(std::uint16_t keyCode);
// The key of 0 to 127 that types the character with the current layout ("v" tries 9 first).
std::optional<std::uint16_t> keyCodeForCharacter(const QString& character,
                                                 std::uint64_t modifiers = 0);

// The hot-key mask of the flags: command 0x100, shift 0x200, option 0x800, control 0x1000.
std::uint32_t carbonModifiers(std::uint64_t flags);
inline constexpr std::uint32_t kCarbonModifierMask = 0x1b00;
// The flags of a key-down event comparable with a shortcut's modifiers: the five shortcut flags,
// without the function flag the table keys carry by themselves.
std::uint64_t eventModifiers(std::uint64_t flags, std::uint16_t keyCode);
// Whether a key-down of this key with these flags presses the shortcut (one with a key).
bool isPressedBy(const Shortcut& shortcut, std::uint16_t keyCode, std::uint64_t flags);
// Whether a flags-changed event's raw flags show that one-sided modifier key (or fn) down.
bool isSideKeyDown(std::uint16_t keyCode, std::uint64_t flags);

} // namespace quillon::input
