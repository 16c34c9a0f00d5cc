#pragma once
// Parsed settings and export values, as the walker and the readers see them: a QVariant holding
// a QString, qint64, double, bool, QByteArray (raw data), QDateTime, QVariantList or QVariantMap.
// The parsers refuse input nested deeper than kMaxNesting, and property lists whose objects refer
// back to themselves or expand to more than kMaxPropertyListNodes values.

#include "core/Result.h"

#include <QByteArray>
#include <QVariant>

#include <optional>

namespace quillon::VocabImport {

inline constexpr int kMaxNesting = 512;
// Far more entries than any application's vocabulary holds, binary or XML.
inline constexpr qint64 kMaxPropertyListNodes = 1'000'000;

// A binary or XML property list. Malformed when the data is no property list, TooLarge naming
// the limit (kMaxNesting, kMaxPropertyListNodes) when it is refused for its size.
Result<QVariant> parsePropertyList(QByteArrayView data);
// JSON with an object or an array at the top; Malformed otherwise.
Result<QVariant> parseJSON(QByteArrayView utf8);

// A preference or settings value that holds JSON as raw data, or as a text beginning with "[" or
// "{", becomes the parsed value (none when it does not parse); any other value stays as it is.
std::optional<QVariant> decodedJSONValue(const std::optional<QVariant>& value);

// Whether the value is a dictionary, a list, or raw data.
bool isDictionary(const QVariant& value);
bool isList(const QVariant& value);
bool isData(const QVariant& value);

} // namespace quillon::VocabImport
