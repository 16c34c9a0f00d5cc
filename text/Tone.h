#pragma once
// The writing tone a transcript is polished in, chosen per kind of target application, and the
// two tones that also change the text on the device.

#include <QString>

#include <array>
#include <optional>

namespace quillon {

struct Tone
{
    enum Value { formal, casual, veryCasual, excited, structured };
    static constexpr std::array<Value, 5> allCases{formal, casual, veryCasual, excited, structured};

    static QString rawValue(Value tone);
    static std::optional<Value> fromRawValue(const QString& raw);

    // English sentence starts in lower case where nothing suggests a name; CJK text and text
    // confidently in another language are left alone. Punctuation is not touched.
    static QString applyVeryCasual(const QString& text);
    // A final full stop becomes an exclamation mark.
    static QString excitedEnding(const QString& text);
};

} // namespace quillon
