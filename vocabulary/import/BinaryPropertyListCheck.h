#pragma once
// A structural check of a binary property list before it is parsed: every object reference must
// lie inside the object table, no container may contain itself (directly or further down), no
// string (a key or a value) may hold a zero character, the nesting may not exceed `maxDepth`,
// and the values it expands to may not exceed `maxNodes` (a shared child counts once per parent,
// as a parser copies it). The error says which rule was broken: Malformed for a damaged table, a
// container inside itself or a zero character, TooLarge naming the limit.

#include "core/Result.h"

#include <QByteArrayView>

namespace quillon::VocabImport {

Status checkBinaryPropertyList(QByteArrayView data, int maxDepth, qint64 maxNodes);

// The errors of the two limits, which the parsers of either form report alike.
Error propertyListTooDeep(int maxDepth);
Error propertyListTooLarge(qint64 maxNodes);
// A string with a zero character, in either form: the property-list library aborts the process
// on reading one, so such a file is refused as no property list before it is parsed.
Error propertyListWithZeroCharacter();

} // namespace quillon::VocabImport
