#pragma once

#include "learning/CorrectionTypes.h"
#include "learning/LanguageHelpers.h"

#include <QString>
#include <QStringList>

#include <optional>

// Decides which edits of a pasted text are worth learning as vocabulary.
namespace quillon::CorrectionRules {

Evaluation evaluate(const QString& before, const QString& after, const QStringList& chunks);

// The replacement rule for one hunk of old tokens `oldRange` replaced by new tokens `newRange`.
std::optional<Verdict> judgeHunk(const Tokens& oldTokens, IndexRange oldRange,
                                 const Tokens& newTokens, IndexRange newRange,
                                 const QString& before, const QString& after, LineCache& cache);

} // namespace quillon::CorrectionRules
