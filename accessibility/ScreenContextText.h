#pragma once
// Word-level helpers over text read from the screen, shared by the screen context and the
// homophone backstop.

#include "core/Text.h"

#include <QSet>
#include <QString>

#include <vector>

namespace quillon::ScreenContext {

struct WordToken
{
    QString text;
    text::Utf16Range range;
};

// Dictionary word breaking (Japanese when the text has kana, else simplified Chinese when it has
// ideographs), with software words of screens the dictionary cuts apart kept whole and the
// particles 着 and 了 cut off a one-character verb; only tokens holding a letter are kept, in
// text order.
std::vector<WordToken> wordTokens(const QString& text);

// Some scalar is not a CJK ideograph; false for an empty text.
bool hasNonHan(const QString& text);

// 62 Chinese function characters (的, 了, 是, ...).
const QSet<QString>& functionCharacters();

} // namespace quillon::ScreenContext
