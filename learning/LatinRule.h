#pragma once

#include "learning/CorrectionTypes.h"

#include <QString>

#include <optional>

namespace quillon::CorrectionRules {

// The rule for a replacement in Latin-script words: `oldTokens` replaced by `newTokens`, which
// read `newText` in the edited text and start at `firstNewIndex` of `allNew`.
std::optional<Verdict> judgeLatin(const Tokens& oldTokens, const Tokens& newTokens,
                                  const QString& newText, const QString& oldSpelling,
                                  const Tokens& allNew, int firstNewIndex,
                                  const QString& editedText);

} // namespace quillon::CorrectionRules
