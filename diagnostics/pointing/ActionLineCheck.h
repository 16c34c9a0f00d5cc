#pragma once
// "--action-line-check": the pieces that write and read back action lines agree with one
// another: every language table's screenshot wording parses back to the screenshot (paths with
// brackets and blanks included), the session writer's line, the lines of earlier versions, the
// result card's caption, the pasted texts, and the one-time action-line tip in the pill.

#include "pill/PillController.h"

#include <QString>

namespace quillon::diagnostics {

// The number of interface-language tables the tree ships: one for each interface language.
inline constexpr int kShippedLanguageTables = 32;

// Prints the cases and the summary; gives 0 when every case held, else 1. `languageFolder`
// holds the language tables ("*.json"); the tip cases run on `pill` with a private settings
// store and leave it reset.
int runActionLineCheck(pill::PillController& pill, const QString& languageFolder);
// The command: the tables L reads, on a pill of its own.
int runActionLineCheck();

} // namespace quillon::diagnostics
