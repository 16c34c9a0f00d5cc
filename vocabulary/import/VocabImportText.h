#pragma once
// The import's text rules: what counts as white space and line breaks, blank texts, the
// case-insensitive key of a text, and the ascending string order of its sorts.

#include "core/Text.h"

#include <QString>
#include <QVariantMap>

#include <utility>
#include <vector>

namespace quillon::VocabImport {

// Tab and the space separators (Unicode category Zs).
bool isWhiteSpace(char32_t c);
using text::isLineBreak;

QString trimmedWhiteSpace(QStringView text);
QString trimmedWhiteSpaceAndLineBreaks(QStringView text);
// White space, line breaks and U+FEFF (a byte-order mark).
QString trimmedForParsing(QStringView text);
// Nothing left after white space and line breaks are trimmed.
bool isBlank(QStringView text);

// The form two texts are compared by without regard to case: lower-cased, canonically composed.
QString caseKey(QStringView text);
// Ascending string order: Unicode scalar values after canonical normalisation.
bool scalarLess(const QString& a, const QString& b);

// A dictionary's pairs in ascending key order.
std::vector<std::pair<QString, QVariant>> sortedPairs(const QVariantMap& map);

// The value as a text when it holds one that is not blank.
std::optional<QString> nonBlankText(const QVariant& value);
// The first text that is not blank under one of the keys, in order.
std::optional<QString> firstNonBlankText(const QVariantMap& map,
                                         std::initializer_list<const char*> keys);

} // namespace quillon::VocabImport
