#pragma once
// The user's text replacements (a typed shortcut and the text it becomes) as import entries:
// each replacement is a term that replaces its shortcut.

#include "vocabulary/import/VocabImportTypes.h"

namespace quillon::VocabImport {

// Never fails; no snippets.
Scan readTextReplacements(const Env& env);

} // namespace quillon::VocabImport
