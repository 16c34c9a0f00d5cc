#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace quillon {

// How the point-while-you-talk feature finds pointing: from the motion ("auto"), only while
// the hold key is held ("hold"), or not at all ("off").
class PointerMode
{
public:
    // `automatic` is the case stored as "auto" (a reserved word in C++).
    enum Value { automatic, hold, off };
    static constexpr std::array<Value, 3> kAllCases{automatic, hold, off};

    constexpr PointerMode(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static std::optional<PointerMode> fromRawValue(QStringView raw);
    QString rawValue() const;

    // "pointerMode": "hold" and "off" as stored, anything else reads as auto.
    static PointerMode current();
    static void save(PointerMode mode);

    // Whether a click or a drag selection is recorded: always, except in hold mode while the
    // hold key is up.
    bool recordsPresses(bool holdKeyHeld) const { return m_value != hold || holdKeyHeld; }

private:
    Value m_value;
};

} // namespace quillon
