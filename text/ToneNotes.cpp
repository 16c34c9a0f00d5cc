// The chosen tone and the free-text tone note of each category, as stored in the settings.
#include "text/ToneCategory.h"

#include "core/Text.h"
#include "platform/Defaults.h"
#include "services/L.h"

#include <algorithm>

namespace quillon {

namespace {

constexpr qsizetype kNoteCharacters = 200;
constexpr qsizetype kLongestCluster = 16; // UTF-16 units; more is a letter buried under marks

// For email the keys are "tone.email" and, from noteKey, "tone.email.note".
QString toneKey(ToneCategory category)
{
    return QStringLiteral("tone.") + category.rawValue();
}

QString noteKey(ToneCategory category)
{
    return toneKey(category) + QStringLiteral(".note");
}

} // namespace

Tone::Value Tone::setting(ToneCategory category)
{
    const auto stored = platform::settings()->string(toneKey(category));
    // A missing setting is read as an empty string, which matches no tone and so leads to the
    // default.
    if (const auto tone = fromRawValue(stored.value_or(QString()))) {
        const auto allowed = category.allowedTones();
        // A tone can be valid and still not be offered here: "very_casual" stored for the agent
        // category gives structured. The stored value is left as it is.
        if (std::find(allowed.begin(), allowed.end(), *tone) != allowed.end())
            return *tone;
    }
    return category.defaultTone();
}

void Tone::store(Value tone, ToneCategory category)
{
    // Nothing is checked on writing; setting() does the filtering when the value is read.
    platform::settings()->setString(toneKey(category), rawValue(tone));
}

std::optional<QString> Tone::note(ToneCategory category)
{
    return platform::settings()->string(noteKey(category));
}

void Tone::storeNote(const QString& text, ToneCategory category)
{
    const QString flattened = flattenNote(text);
    // Removing the key makes note() return none instead of a blank text.
    if (flattened.trimmed().isEmpty())
        platform::settings()->remove(noteKey(category));
    else
        platform::settings()->setString(noteKey(category), flattened);
}

QString Tone::flattenNote(const QString& text)
{
    QString result;
    // Counts clusters, not UTF-16 units, so an emoji built from several code points uses one place
    // of the 200.
    qsizetype kept = 0;
    for (const QStringView cluster : text::graphemes(text)) {
        if (kept == kNoteCharacters)
            break;
        // The cluster's first scalar alone decides whether it is a line break.
        if (text::isLineBreak(cluster.toString().toUcs4().front())) {
            result += u' ';
        } else if (cluster.size() > kLongestCluster) {
            // A cluster that is left out does not count towards the limit.
            continue;
        } else {
            result += cluster;
        }
        ++kept;
    }
    return result;
}

QString Tone::dropFormatCharacters(const QString& text)
{
    QString result;
    // Works on whole scalars, since a format character outside the 16-bit range would be two
    // surrogates in UTF-16.
    for (const char32_t c : text.toUcs4()) {
        // The two joiners are format characters themselves, so they have to be exempted by code.
        if (QChar::category(c) == QChar::Other_Format && c != 0x200C && c != 0x200D)
            continue;
        result += QString::fromUcs4(&c, 1);
    }
    return result;
}

std::optional<QString> Tone::cleanNote(const QString& text)
{
    // Every white-space character splits (QChar::isSpace: the ideographic and no-break spaces
    // too), where a regular expression's \s would know only ASCII's.
    const QString cleaned = dropFormatCharacters(flattenNote(text)).simplified();
    // A note of nothing but white space and dropped format characters ends up empty here.
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

QString Tone::label(Value tone)
{
    // For veryCasual the key is "tone.very_casual.detail".
    return L(QStringLiteral("tone.") + rawValue(tone) + QStringLiteral(".detail"));
}

} // namespace quillon
