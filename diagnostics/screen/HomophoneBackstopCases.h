#pragma once
// The homophone backstop's cases of "--screen-context-check": a low-confidence word of a Chinese
// transcript replaced by a screen word of the same toneless reading, the unsure positions the
// cloud recogniser's tokens give and transcript records keep, and the conversion to simplified
// script shared by transcription and the backstop, with its rules for 著.

#include "diagnostics/support/CaseLines.h"
#include "diagnostics/screen/ScreenFilterCheck.h"

#include <vector>

namespace quillon::diagnostics {

std::vector<ScreenCaseOutcome> homophoneBackstopCases();

// The backstop over one sentence: the unsure characters are those of the first occurrence of
// the unsure word, the known words those of the screen lines.
QString backstopSentence(const QString& transcript, const QString& unsureWord,
                         const QStringList& screenLines);

} // namespace quillon::diagnostics
