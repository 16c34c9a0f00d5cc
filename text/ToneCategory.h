#pragma once
// The kind of application a transcript goes to, which decides its tone.

#include "text/Tone.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace quillon {

class ToneCategory
{
public:
    enum Value { personal, work, email, agent, other };
    static constexpr std::array<Value, 5> allCases{personal, work, email, agent, other};

    constexpr ToneCategory(Value value) : m_value(value) {}
    constexpr Value value() const { return m_value; }
    constexpr bool operator==(const ToneCategory&) const = default;

    QString rawValue() const;
    static std::optional<ToneCategory> fromRawValue(const QString& raw);

    // The tones the style page offers, in order, and the one used by default.
    std::vector<Tone::Value> allowedTones() const;
    Tone::Value defaultTone() const;

    // The category's example sentence shaped by the tone, as a real transcript would be.
    static QString examples(Tone::Value tone, ToneCategory category);

private:
    Value m_value;
};

} // namespace quillon
