/*
 * Converts tones to their stored strings and back. fromRawValue searches with rawValue itself, so
 * the spellings exist once; the match is exact, and an unknown or empty string gives none.
 */
#include "text/Tone.h"

namespace quillon {

QString Tone::rawValue(Value tone)
{
    switch (tone) {
    case formal:
        return QStringLiteral("formal");
    case casual:
        return QStringLiteral("casual");
    case veryCasual:
        return QStringLiteral("very_casual");
    case excited:
        return QStringLiteral("excited");
    case structured:
        break;
    }
    return QStringLiteral("structured");
}

std::optional<Tone::Value> Tone::fromRawValue(const QString& raw)
{
    for (const Value tone : kAllCases) {
        if (rawValue(tone) == raw)
            return tone;
    }
    return std::nullopt;
}

} // namespace quillon
