#pragma once

#include "learning/CorrectionTypes.h"

#include <QString>
#include <QStringList>

#include <optional>

// Word-level tests of the correction rules: inflections, sound-alike keys, case shapes,
// spelling, vocabulary, names and Chinese near-sounds.
namespace quillon::CorrectionRules {

bool isInflection(const QString& a, const QString& b, bool full);
// The pattern as a run of the words; its last word may carry a joiner or a known suffix.
bool containsWords(const QStringList& words, const QStringList& pattern);
// Whether `word` is `pattern` or `pattern` followed by a joiner or a known suffix.
bool matchesWithEnding(const QString& word, const QString& pattern);

QString nameKey(const QString& word);
QString consonantSkeleton(const QString& word);
int editDistance(const QStringList& a, const QStringList& b);
bool soundsAlike(const QString& a, const QString& b, bool spelled);
QString latinFold(const QString& text);

bool isCommonAcronym(const QString& word);
bool isAllCaps(const QString& word);
bool isMixedCase(const QString& word);
bool isCapitalizedTerm(int index, const QString& word, bool sentenceStart);
bool isCodeIdentifier(const QString& word);
bool hasLettersAndDigits(const QString& word);
bool isLongNumber(const QString& text);
// A word that begins with an uppercase character and has no other.
bool isCapitalized(const QString& word);

bool isSpelledCorrectly(const QString& word, const std::optional<QStringList>& languages);
bool isOutsideEnglishVocabulary(const QString& word);

bool overlapsName(TextRange range, const QString& text, TextRange searchRange);
std::optional<TextRange> enclosingName(TextRange range, const QString& text, TextRange searchRange);

QStringList pinyinSyllables(const QString& text);
QString foldPinyin(const QString& syllable);
bool nearSound(const QString& a, const QString& b);

} // namespace quillon::CorrectionRules
