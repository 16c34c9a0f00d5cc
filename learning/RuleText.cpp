/*
 * Implements the character and scalar helpers of the rules, mostly by forwarding to the shared
 * text functions.
 */
#include "learning/RuleText.h"

#include "core/Text.h"

namespace quillon::CorrectionRules {

QList<TextRange> characterRanges(QStringView text)
{
    QList<TextRange> ranges;
    for (QStringView cluster : text::graphemes(text)) {
        // Each cluster is a view into `text`, so the pointer difference is its UTF-16 offset. An
        // "e" with a combining accent followed by "x" gives {0, 2} and {2, 3}.
        const int start = int(cluster.data() - text.data());
        ranges.append({start, start + int(cluster.size())});
    }
    return ranges;
}

QStringList characters(QStringView text)
{
    QStringList list;
    for (QStringView cluster : text::graphemes(text))
        list.append(cluster.toString());
    return list;
}

int characterCount(QStringView text)
{
    return int(text::graphemeCount(text));
}

QList<char32_t> scalars(QStringView text)
{
    QList<char32_t> list;
    // An upper bound, since a surrogate pair becomes one scalar.
    list.reserve(text.size());
    for (uint scalar : text.toUcs4())
        list.append(char32_t(scalar));
    return list;
}

QString lowercased(QStringView text)
{
    return text::rootLower(text);
}

bool canonicallyEqual(QStringView a, QStringView b)
{
    return text::canonicallyEqual(a, b);
}

} // namespace quillon::CorrectionRules
