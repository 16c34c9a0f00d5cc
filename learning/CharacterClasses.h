#pragma once

#include "learning/CorrectionTypes.h"

#include <QStringList>
#include <QStringView>

// The character classes every correction rule shares, and the small scanners over texts and
// token lists. A character is classed by its first scalar.
namespace quillon::CorrectionRules {

// Scalar classes.
bool isLetterScalar(char32_t c);
bool isNumberScalar(char32_t c);
bool isWhiteSpaceScalar(char32_t c);
bool isHanScalar(char32_t c);
bool isHanOrIterationMark(char32_t c);
bool isHiragana(char32_t c);
bool isKatakana(char32_t c);
bool isLengthMark(char32_t c);
bool isHangulSyllable(char32_t c);

// Character classes (by the first scalar unless said otherwise).
bool isLetter(QStringView ch);
bool isNumber(QStringView ch);
bool isLetterOrNumber(QStringView ch);
bool isWhiteSpace(QStringView ch);
bool isCJKCharacter(QStringView ch);
bool isLatinSideLetter(QStringView ch);
// "0" to "9" as a single scalar.
bool isASCIIDigit(QStringView ch);
bool isUppercaseCharacter(QStringView ch);
bool isLowercaseCharacter(QStringView ch);

// Text classes over every scalar; an empty text belongs to every class but all-Hangul.
bool isAllHangulText(QStringView text);
bool isHanOnlyText(QStringView text);
bool isAllKatakanaText(QStringView text);
bool isPhoneticText(QStringView text);
bool isCJKScriptText(QStringView text);

// Scanners. Every "has" scanner is false for an empty text.
bool hasNoUppercase(QStringView text);
bool isAllUppercase(QStringView text);
bool isAllLetters(QStringView text);
bool hasLineBreak(QStringView text);
bool hasLetter(QStringView text);
bool hasWhitespace(QStringView text);
bool hasHangul(QStringView text);
bool hasNonHan(QStringView text);
bool hasJapaneseOrKorean(QStringView text);
bool hasKanaOrHangul(QStringView text);
bool hasHanOrKatakana(QStringView text);
bool hasKana(QStringView text);
bool hasDigit(QStringView text);

// Characters of the text that have the letter property, in order.
QString lettersOnly(QStringView text);

// Token-list scanners.
QStringList tokenTexts(const Tokens& tokens);
bool isAllLengthMarks(const Tokens& tokens);
bool isAllContractions(const Tokens& tokens);
bool isAllStopWords(const QStringList& words);

} // namespace quillon::CorrectionRules
