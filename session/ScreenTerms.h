#pragma once
// The two word lists a key-down screen read carries: terms (vocabulary-like words and names for
// the cloud recogniser's context) and backstop words (Chinese words for the homophone backstop).
// Pure text work; any thread may call any of it.

#include "accessibility/ScreenContextRecord.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace quillon::ScreenContext {

// The count of terms a read asks for.
inline constexpr int kTermLimit = 100;
inline constexpr int kTermCharacterBudget = 2000;
inline constexpr int kBackstopWordLimit = 300;

// Fills terms and backstop words; a read that yields neither becomes the empty read with reason
// "nothing" (its read time kept).
Read extractTerms(const Read& read);

// The ranked terms of the texts (most frequent first, then first seen), at most `limit`.
QStringList terms(const QStringList& texts, int limit);
// Chinese words of two to four characters, in simplified script, at most 300; lines with kana
// are skipped.
QStringList backstopWords(const QStringList& texts);

// The candidate words of one line: identifiers masked, single Chinese characters joined to a
// neighbour.
QStringList lineTokens(const QString& line);
// Addresses, paths and identifier-like runs replaced by a space each.
QString maskIdentifiers(const QString& line);
bool looksLikeIdentifier(const QString& text);
bool isTermCandidate(const QString& text);

// The stop words of term extraction, lower-cased.
const QSet<QString>& stopWords();

} // namespace quillon::ScreenContext
