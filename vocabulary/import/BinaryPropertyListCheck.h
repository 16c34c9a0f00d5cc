#pragma once
// A structural check of a binary property list before it is parsed: every object reference must
// lie inside the object table, no container may contain itself (directly or further down), the
// nesting may not exceed `maxDepth`, and the values it expands to may not exceed `maxNodes` (a
// shared child counts once per parent, as a parser copies it).

#include <QByteArrayView>

namespace quillon::VocabImport {

bool binaryPropertyListIsSafe(QByteArrayView data, int maxDepth, qint64 maxNodes);

} // namespace quillon::VocabImport
