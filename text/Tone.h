#pragma once
// The writing tone a transcript is polished in, chosen per kind of target application, and the
// two tones that also change the text on the device.

#include <QString>

#include <array>
#include <optional>

namespace quillon {

class ToneCategory;

struct Tone
{
    enum Value { formal, casual, veryCasual, excited, structured };
    static constexpr std::array<Value, 5> kAllCases{formal, casual, veryCasual, excited,
                                                    structured};

    static QString rawValue(Value tone);
    static std::optional<Value> fromRawValue(const QString& raw);

    // English sentence starts in lower case where nothing suggests a name; CJK text and text
    // confidently in another language are left alone. Punctuation is not touched.
    static QString applyVeryCasual(const QString& text);
    // A final full stop becomes an exclamation mark.
    static QString excitedEnding(const QString& text);

    // ---- the settings of each category ("tone.<category>", "tone.<category>.note") ----
    // The stored tone when the category allows it, else the category's default.
    static Value setting(ToneCategory category);
    static void store(Value tone, ToneCategory category);
    static std::optional<QString> note(ToneCategory category);
    // Stores the flattened note; white space only removes it.
    static void storeNote(const QString& text, ToneCategory category);
    // Line breaks become spaces, overloaded clusters go, at most 200 characters remain.
    static QString flattenNote(const QString& text);
    // Format characters go, except the joiners inside emoji sequences.
    static QString dropFormatCharacters(const QString& text);
    // The note as it is sent and recorded: flattened, format characters dropped, white space
    // collapsed; none when nothing is left.
    static std::optional<QString> cleanNote(const QString& text);
    static QString label(Value tone);
};

} // namespace quillon
