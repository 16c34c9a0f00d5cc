#pragma once
// Turns a parsed export or settings value into entries: it follows the container keys that
// dictation applications use for word lists, replacement pairs and snippets, reads records, and
// at the top takes a flat map of texts as replacement pairs. It descends at most three levels.

#include "vocabulary/import/VocabImportTypes.h"

#include <QVariant>

namespace quillon::VocabImport {

void walk(const QVariant& value, Scan& scan, int depth, bool snippets);

} // namespace quillon::VocabImport
