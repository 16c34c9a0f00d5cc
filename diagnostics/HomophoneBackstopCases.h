#pragma once
// The homophone backstop's cases of "--screen-context-check": a low-confidence word of a Chinese
// transcript replaced by a screen word of the same toneless reading, the unsure positions the
// cloud recogniser's tokens give and transcript records keep, and the conversion to simplified
// script shared by transcription and the backstop, with its rules for 著.

#include "diagnostics/CaseLines.h"
#include "diagnostics/ScreenFilterCheck.h"

#include <vector>

namespace quillon::diagnostics {

std::vector<ScreenCaseOutcome> homophoneBackstopCases();

// The case that keeps 著 after an author's name: it needs a personal-name tagger, which the
// Linux desktop does not have, so there the attribution without a space is converted like any 著.
inline const QString kAttributionCase =
    QStringLiteral("署名“张三著”留着（繁体、简体），繁体句末的“看著”照样转");

// The backstop over one sentence: the unsure characters are those of the first occurrence of
// the unsure word, the known words those of the screen lines.
QString backstopSentence(const QString& transcript, const QString& unsureWord,
                         const QStringList& screenLines);

} // namespace quillon::diagnostics
