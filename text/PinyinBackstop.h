#pragma once
// Repairs words of a Chinese transcript that the recogniser wrote as a same-sounding word, using
// terms seen on the screen: an unsure word whose toneless pinyin matches exactly one screen term
// becomes that term. Only simplified text, only unsure words, never common words, words with
// characters of several readings, or lone function characters.

#include "core/Text.h"
#include "speech/TranscriptOutput.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::PinyinBackstop {

struct Swap
{
    QString from;
    QString to;
    bool operator==(const Swap&) const = default;
    JsonObject toJson() const { return {{"from", from}, {"to", to}}; }
};

using PinyinCache = QHash<QString, QString>;

struct Index
{
    QHash<QString, QString> termByPinyin; // keys reached by two different terms are left out
    QSet<QString> known;                  // the folded terms and their simplified forms
};

struct FixResult
{
    QString text;
    std::vector<Swap> swaps;
};

struct ApplyResult
{
    TranscriptOutput output;
    std::vector<Swap> swaps;
};

ApplyResult apply(const TranscriptOutput& output, const QStringList& terms);
Index buildIndex(const QStringList& terms);
FixResult fixText(const QString& text, const std::optional<std::vector<int>>& unsure,
                  const Index& index);

// One toneless syllable per character, joined by spaces ("迷药" -> "mi yao").
QString pinyin(const QString& text, PinyinCache& cache);
bool isReplaceable(const QString& word);
bool hasHanRange(const QString& text);
// A wholly traditional term becomes simplified; anything else is left as it is.
QString foldToSimplified(const QString& text);

} // namespace quillon::PinyinBackstop
