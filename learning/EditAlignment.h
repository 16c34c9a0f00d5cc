#pragma once

#include "learning/CorrectionTypes.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Lines a pasted text and its edited form up token by token: the hunks, their Chinese and
// Korean refinements, and the East Asian alignment into kana groups.
namespace quillon::CorrectionRules {

// The changed stretches that turn `a` into `b`; nothing when the changed middles together hold
// more than `diffLimit` strings.
constexpr int kDiffLimit = 3000;
std::optional<Hunks> diffHunks(const QStringList& a, const QStringList& b);

Hunks splitConfusableTail(const Hunks& hunks, const Tokens& pasted, const Tokens& edited,
                          const QList<bool>& japanese);

// (pasted index, edited index) of every space between two Korean syllables that the edit
// removed.
QList<std::pair<int, int>> joinedKoreanSpaces(const Tokens& pasted, const Tokens& edited,
                                              const Hunks& hunks);

Alignment kanaGroups(const Tokens& pasted, const Tokens& edited, const Hunks& hunks,
                     const QString& pastedText, const QString& editedText,
                     const ClauseMarks& marks);

} // namespace quillon::CorrectionRules
