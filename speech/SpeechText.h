#pragma once
// Small text tests the recognisers and their consumers share.

#include "core/Text.h"

#include <QList>
#include <QString>

#include <set>

namespace quillon {

// Any scalar in the Hiragana or Katakana blocks.
inline bool containsKana(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        if (text::blocks::kKana.contains(c))
            return true;
    }
    return false;
}

// The letters (general categories L and M) and decimal digits of a text, in order.
QString lettersAndDigits(const QString& text);

// The letters (general categories L and M) of a text, in order.
QString lettersOnly(const QString& text);

// The single hesitation sounds that never make a segment on their own.
const std::set<char32_t>& hesitationCharacters();

} // namespace quillon
