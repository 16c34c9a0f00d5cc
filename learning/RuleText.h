#pragma once

#include "core/Text.h"
#include "learning/CorrectionTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Character-level helpers shared by the correction rules: a character is an extended grapheme
// cluster, a scalar a Unicode scalar value.
namespace quillon::CorrectionRules {

QList<TextRange> characterRanges(QStringView text);
QStringList characters(QStringView text);
int characterCount(QStringView text);
QList<char32_t> scalars(QStringView text);
using text::firstScalar;
using text::lastScalar;

// Root-locale lower-casing.
QString lowercased(QStringView text);
// "Exact" comparison under canonical equivalence.
bool canonicallyEqual(QStringView a, QStringView b);

inline QString slice(const QString& text, TextRange range)
{
    return text.mid(range.start, range.length());
}

} // namespace quillon::CorrectionRules
