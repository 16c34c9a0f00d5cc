#pragma once

#include "pointing/TalkShortcut.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace quillon {

// The modifier key that the hold pointer mode watches. Flags are the modifier-flags word of
// the other platform's events (the canonical stored form): device-independent bits in the
// high half, device bits that tell left from right in the low 16 bits.
class PointerHoldKey
{
public:
    enum Value { option, control, rightOption, rightCommand };
    static constexpr std::array<Value, 4> kAllCases{option, control, rightOption, rightCommand};

    constexpr PointerHoldKey(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static std::optional<PointerHoldKey> fromRawValue(QStringView raw);
    QString rawValue() const;

    // The key from "pointerHoldKey", else the default for the talk shortcut in use.
    static PointerHoldKey current(const TalkShortcut& talkShortcut);
    static void save(PointerHoldKey key);
    static PointerHoldKey defaultFor(const TalkShortcut& talkShortcut);
    bool isUsed(const TalkShortcut& talkShortcut) const;
    QString label() const;
    QString clickLabel() const;

    std::uint64_t modifierFlag() const;  // Option, Control, Option, Command
    std::uint64_t ownBits() const;       // the physical keys that count
    std::uint64_t otherSideBits() const; // the opposite key, which spoils a one-sided hold
    std::uint64_t chordModifiers() const;

private:
    Value m_value;
};

} // namespace quillon
