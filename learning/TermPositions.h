#pragma once
// Term-level rules around the model's answers and the learned terms: whether a returned term may
// be learned, honorifics taken off returned names, and where a learned term stands in a text.

#include "learning/CorrectionTypes.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quillon::CorrectionRules {

// What is known of the pair a term was returned for; all absent when nothing is.
struct PairInfo
{
    std::optional<PairEdges> edges;
    std::optional<bool> chinese;
    QSet<int> breaks;
    QList<IndexRange> optional;
};

bool acceptsModelTerm(const QString& term, const QString& from, const QString& to,
                      const QSet<QString>& asked, const PairInfo& pair = {});
bool fitsChangedSpan(const QList<IndexRange>& changed, const QList<IndexRange>& optional,
                     const QSet<int>& breaks, const QStringList& termWords,
                     const QStringList& toWords, const std::optional<PairEdges>& edges);
QString stripHonorifics(const QString& term, const QString& from, const QString& to);

// The index of the term's first word among the words of `after` where it stands as a
// correction, or none.
std::optional<int> termPosition(const QString& term, const QString& before, const QString& after);

struct SpotReplacement
{
    QStringList words;           // what replaced the spot
    std::optional<QString> word; // the word at the term's place; none when the spot was deleted
};
std::optional<SpotReplacement> spotReplacement(int position, const QString& term,
                                               const QString& earlier, const QString& later);

// Whether the word is the term lengthened into another word ("GLMing"), not the term with an
// ending ("GLMs", "GLM-4").
bool extendsWord(const QString& word, const QString& term);
int occurrenceCount(const QString& term, const QString& text);

} // namespace quillon::CorrectionRules
