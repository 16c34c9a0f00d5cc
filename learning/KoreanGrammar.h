#pragma once

#include "learning/CorrectionTypes.h"

#include <QString>

#include <utility>

// Korean word boundaries and particles, and the Japanese and Korean particle swaps.
namespace quillon::CorrectionRules {

// (stem, particle); the particle is empty when none was split off.
std::pair<QString, QString> splitKoreanParticle(const QString& word);

// Whether the space after token `index` is a point of Korean grammar rather than a gap inside
// one word.
bool isKoreanGrammarJoin(const Tokens& tokens, int index);

bool isParticleSwap(const Tokens& replaced, const Tokens& replacing, const Tokens& tokens,
                    int first, int end, const QString& text, bool korean);

} // namespace quillon::CorrectionRules
