#pragma once

#include "learning/CorrectionTypes.h"
#include "learning/LanguageHelpers.h"

#include <QSet>
#include <QString>

#include <optional>

// The rule for a replacement whose new side begins with a Han token, and the Han operations the
// evaluator uses around it.
namespace quillon::CorrectionRules {

std::optional<Verdict> judgeChinese(const Tokens& pasted, const Tokens& edited, const QString& from,
                                    const QString& editedText, const QString& pastedText,
                                    LineCache& cache);

// The range widened to its clause: at most 20 characters each way, never across a line break
// or a clause mark.
TextRange clauseAround(const QString& text, TextRange range);

// The first run of the text's tokens in the list that overlaps [range.lo, range.hi).
std::optional<IndexRange> locatePhrase(const QString& phrase, const Tokens& tokens,
                                       IndexRange range);

std::optional<int> neighbourChange(const Tokens& edited, IndexRange range,
                                   const QList<std::optional<int>>& hunkOf, int ownHunk,
                                   const QSet<int>& hunks);

} // namespace quillon::CorrectionRules
