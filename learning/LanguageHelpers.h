#pragma once

#include "learning/CorrectionTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Small language helpers of the correction rules: spell-checker languages for a line, Chinese
// word ranges and names in a stretch, the possessive ending, and a few splitters and counters.
namespace quillon::CorrectionRules {

// The pieces between "|" and line feeds, empty pieces dropped.
QStringList splitGroups(const QString& text);
// The maximal runs of letters and numbers.
QStringList alphanumericRuns(QStringView text);
// Start positions at which the pattern equals the words' sub-run (overlaps count).
int occurrences(const QStringList& words, const QStringList& pattern);

// Strips "'s" or "’s" from the last token when it is a word with a letter left; true when it did.
bool stripPossessive(Tokens& tokens, const QString& text);

// The spell-checker language identifiers for a line, or nothing when its languages cannot all
// be checked.
std::optional<QStringList> spellLanguages(const QString& line);

// Word ranges the word segmenter finds inside `range` of `text` (ranges of the whole text).
QList<TextRange> chineseWordRanges(const QString& text, TextRange range);

// Personal, place and organisation names found by the name tagger inside `range`.
QList<TextRange> taggedNames(const QString& text, TextRange range);

// Segmenter words and personal names per stretch of one text, for one evaluation.
class LineCache
{
public:
    explicit LineCache(QString text);

    const QString& text() const { return m_text; }
    QList<TextRange> segmented(TextRange stretch);
    QList<TextRange> named(TextRange stretch);

private:
    static quint64 key(TextRange range)
    {
        return (quint64(quint32(range.start)) << 32) | quint32(range.end);
    }

    QString m_text;
    QHash<quint64, QList<TextRange>> m_segmented;
    QHash<quint64, QList<TextRange>> m_named;
};

} // namespace quillon::CorrectionRules
