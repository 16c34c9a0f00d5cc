#pragma once
// Small text tests the recognisers and their consumers share.

#include <QString>

namespace quillon {

// Any scalar in the Hiragana or Katakana blocks.
inline bool containsKana(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x3040 && c <= 0x30FF)
            return true;
    }
    return false;
}

} // namespace quillon
