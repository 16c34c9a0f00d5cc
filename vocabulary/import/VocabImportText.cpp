/*
 * Holds the text rules the import shares: what is blank, how ends are trimmed, when two terms are
 * the same and how names are ordered. The three trimming functions run one loop with ever wider
 * predicates. The nonBlankText functions return text untrimmed.
 */
#include "vocabulary/import/VocabImportText.h"

#include "core/Text.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace quillon::VocabImport {

bool isWhiteSpace(char32_t c)
{
    // Tab needs its own test because Unicode classes it as a control character, not as a space.
    return c == U'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

namespace {

// Every character trimmed here lies in the Basic Multilingual Plane, so UTF-16 units will do.
template<typename Predicate> QString trimmedBy(QStringView text, Predicate trims)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trims(text[start].unicode()))
        ++start;
    // The bound start keeps an all-blank text from being passed twice; it ends as an empty slice.
    while (end > start && trims(text[end - 1].unicode()))
        --end;
    return text.sliced(start, end - start).toString();
}

} // namespace

QString trimmedWhiteSpace(QStringView text)
{
    return trimmedBy(text, [](char32_t c) { return isWhiteSpace(c); });
}

QString trimmedWhiteSpaceAndLineBreaks(QStringView text)
{
    return trimmedBy(text, [](char32_t c) { return isWhiteSpace(c) || isLineBreak(c); });
}

QString trimmedForParsing(QStringView text)
{
    return trimmedBy(text,
                     [](char32_t c) { return isWhiteSpace(c) || isLineBreak(c) || c == 0xFEFF; });
}

bool isBlank(QStringView text)
{
    return trimmedWhiteSpaceAndLineBreaks(text).isEmpty();
}

QString caseKey(QStringView text)
{
    // Composed last, so "É" as one character and as "E" plus accent give the same key.
    return text::nfc(text::rootLower(text));
}

bool scalarLess(const QString& a, const QString& b)
{
    // Compared as scalars because UTF-16 order would put characters beyond the basic plane before
    // U+E000 to U+FFFF.
    const QList<uint> left = text::nfc(a).toUcs4();
    const QList<uint> right = text::nfc(b).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

std::vector<std::pair<QString, QVariant>> sortedPairs(const QVariantMap& map)
{
    std::vector<std::pair<QString, QVariant>> pairs;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        pairs.emplace_back(it.key(), it.value());
    // Stable because keys that differ only in composition compare as equal; they keep the map's
    // order.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return scalarLess(a.first, b.first); });
    return pairs;
}

std::optional<QString> nonBlankText(const QVariant& value)
{
    // Numbers and flags are not converted: 42 gives no text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = value.toString();
    if (isBlank(text))
        return std::nullopt;
    return text;
}

std::optional<QString> firstNonBlankText(const QVariantMap& map,
                                         std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (auto text = nonBlankText(map.value(QString::fromLatin1(key))))
            return text;
    }
    return std::nullopt;
}

} // namespace quillon::VocabImport
