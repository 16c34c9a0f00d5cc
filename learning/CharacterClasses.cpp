/*
 * Sorts characters, texts and token lists into the classes the correction rules ask about. The
 * scalar tests consult ICU properties or shared block tables, the character tests apply them to a
 * character's first scalar, and the text tests run a scalar or character test across the whole
 * text. Scanning by scalar and by character differ when one character holds several scalars: a
 * combining mark is tested by itself in the first case and goes with its base in the second.
 * Nothing here keeps state, so the functions can be called in any order.
 */
#include "learning/CharacterClasses.h"
#include "core/Text.h"

#include "learning/CorrectionTables.h"
#include "learning/RuleText.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace quillon::CorrectionRules {
namespace {

template<typename Test> bool anyScalar(QStringView text, Test test)
{
    // Decoding to scalars first lets a surrogate pair reach the test as one code point rather than
    // two halves.
    const QList<char32_t> list = scalars(text);
    return std::any_of(list.begin(), list.end(), test);
}

template<typename Test> bool everyScalar(QStringView text, Test test)
{
    const QList<char32_t> list = scalars(text);
    // all_of is true for an empty list, so a caller that must reject empty text has to check for
    // it, as isAllHangulText does.
    return std::all_of(list.begin(), list.end(), test);
}

template<typename Test> bool everyCharacter(QStringView text, Test test)
{
    const QStringList list = characters(text);
    return std::all_of(list.begin(), list.end(), test);
}

bool isCJKScalar(char32_t c)
{
    return text::isKanaHanOrHangul(c) || text::isHanIdeograph(c) ||
           text::inAnyBlock(c, {text::blocks::kHanSupplementary, text::blocks::kIterationMark});
}

bool isPhoneticScalar(char32_t c)
{
    return isHiragana(c) || isKatakana(c) || isLengthMark(c) || isHangulSyllable(c);
}

bool isCJKScriptScalar(char32_t c)
{
    return isHanOrIterationMark(c) || isPhoneticScalar(c);
}

} // namespace

bool isLetterScalar(char32_t c)
{
    // The Alphabetic property also holds for Han, kana and Hangul, so this is no test for Latin
    // script; isLatinSideLetter takes the CJK characters out again.
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool isNumberScalar(char32_t c)
{
    // Any numeric type counts, not just decimal digits: ½, Ⅳ and the Han numeral 一 all pass. Use
    // isASCIIDigit where only 0 to 9 will do.
    return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isWhiteSpaceScalar(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}

bool isHanScalar(char32_t c)
{
    return text::isHanIdeograph(c) || text::blocks::kHanSupplementary.contains(c);
}

bool isHanOrIterationMark(char32_t c)
{
    return isHanScalar(c) || text::blocks::kIterationMark.contains(c);
}

bool isHiragana(char32_t c)
{
    return text::blocks::kHiraganaLetters.contains(c);
}

bool isKatakana(char32_t c)
{
    return text::blocks::kKatakanaLetters.contains(c);
}

bool isLengthMark(char32_t c)
{
    return text::blocks::kProlongedSoundMark.contains(c);
}

bool isHangulSyllable(char32_t c)
{
    return text::blocks::kHangulSyllables.contains(c);
}

bool isLetter(QStringView ch)
{
    return !ch.isEmpty() && isLetterScalar(firstScalar(ch));
}

bool isNumber(QStringView ch)
{
    return !ch.isEmpty() && isNumberScalar(firstScalar(ch));
}

bool isLetterOrNumber(QStringView ch)
{
    return isLetter(ch) || isNumber(ch);
}

bool isWhiteSpace(QStringView ch)
{
    return !ch.isEmpty() && isWhiteSpaceScalar(firstScalar(ch));
}

bool isCJKCharacter(QStringView ch)
{
    return !ch.isEmpty() && isCJKScalar(firstScalar(ch));
}

bool isLatinSideLetter(QStringView ch)
{
    return isLetter(ch) && !isCJKCharacter(ch);
}

bool isASCIIDigit(QStringView ch)
{
    // The size is in UTF-16 units, so a digit followed by a combining mark fails, and so does a
    // full-width digit.
    return ch.size() == 1 && ch.front() >= u'0' && ch.front() <= u'9';
}

bool isUppercaseCharacter(QStringView ch)
{
    const QList<char32_t> list = scalars(ch);
    // The property settles single scalars. Everything else must be unchanged by toUpper and
    // changed by toLower; the second half keeps out caseless text such as "5", which both mappings
    // leave alone.
    if (list.size() == 1 && u_hasBinaryProperty(UChar32(list.front()), UCHAR_UPPERCASE))
        return true;
    const QString text = ch.toString();
    return text.toUpper() == text && text.toLower() != text;
}

bool isLowercaseCharacter(QStringView ch)
{
    const QList<char32_t> list = scalars(ch);
    // The property test also catches lowercase letters that have no uppercase form, such as ª,
    // which the mapping test below would turn down.
    if (list.size() == 1 && u_hasBinaryProperty(UChar32(list.front()), UCHAR_LOWERCASE))
        return true;
    const QString text = ch.toString();
    return text.toLower() == text && text.toUpper() != text;
}

bool isAllHangulText(QStringView text)
{
    return !text.isEmpty() && everyScalar(text, isHangulSyllable);
}

bool isHanOnlyText(QStringView text)
{
    return everyScalar(text, isHanOrIterationMark);
}

bool isAllKatakanaText(QStringView text)
{
    return everyScalar(text, [](char32_t c) { return isKatakana(c) || isLengthMark(c); });
}

bool isPhoneticText(QStringView text)
{
    return everyScalar(text, isPhoneticScalar);
}

bool isCJKScriptText(QStringView text)
{
    return everyScalar(text, isCJKScriptScalar);
}

bool hasNoUppercase(QStringView text)
{
    // Caseless characters pass here but fail isAllUppercase: "a1" has no uppercase, yet "A1" is
    // not all uppercase because of the digit.
    return everyCharacter(text, [](const QString& ch) { return !isUppercaseCharacter(ch); });
}

bool isAllUppercase(QStringView text)
{
    return everyCharacter(text, [](const QString& ch) { return isUppercaseCharacter(ch); });
}

bool isAllLetters(QStringView text)
{
    return everyCharacter(text, [](const QString& ch) { return isLetter(ch); });
}

bool hasLineBreak(QStringView text)
{
    return anyScalar(text, quillon::text::isLineBreak);
}

bool hasLetter(QStringView text)
{
    const QStringList list = characters(text);
    return std::any_of(list.begin(), list.end(), [](const QString& ch) { return isLetter(ch); });
}

bool hasWhitespace(QStringView text)
{
    return anyScalar(text, isWhiteSpaceScalar);
}

bool hasHangul(QStringView text)
{
    return anyScalar(text, isHangulSyllable);
}

bool hasNonHan(QStringView text)
{
    return anyScalar(text, [](char32_t c) { return !isHanOrIterationMark(c); });
}

bool hasJapaneseOrKorean(QStringView text)
{
    return anyScalar(text, isPhoneticScalar);
}

bool hasKanaOrHangul(QStringView text)
{
    // Unlike isPhoneticScalar, this does not ask isLengthMark, so a length mark is no evidence of
    // kana by itself.
    return anyScalar(
        text, [](char32_t c) { return isHiragana(c) || isKatakana(c) || isHangulSyllable(c); });
}

bool hasHanOrKatakana(QStringView text)
{
    return anyScalar(text, [](char32_t c) { return isHanOrIterationMark(c) || isKatakana(c); });
}

bool hasKana(QStringView text)
{
    return anyScalar(text, [](char32_t c) { return isHiragana(c) || isKatakana(c); });
}

bool hasDigit(QStringView text)
{
    const QStringList list = characters(text);
    return std::any_of(list.begin(), list.end(), [](const QString& ch) { return isNumber(ch); });
}

QString lettersOnly(QStringView text)
{
    QString letters;
    for (const QString& ch : characters(text)) {
        // The first scalar decides, but the whole character is appended, so an accent stored as a
        // separate mark stays with its letter.
        if (isLetter(ch))
            letters += ch;
    }
    return letters;
}

QStringList tokenTexts(const Tokens& tokens)
{
    QStringList texts;
    texts.reserve(tokens.size());
    for (const Token& token : tokens)
        texts.append(token.text);
    return texts;
}

bool isAllLengthMarks(const Tokens& tokens)
{
    // An empty token list gives true here and in the two list tests below, so callers that need at
    // least one token must check.
    return std::all_of(tokens.begin(), tokens.end(),
                       [](const Token& token) { return token.text == u"ー"; });
}

bool isAllContractions(const Tokens& tokens)
{
    return std::all_of(tokens.begin(), tokens.end(), [](const Token& token) {
        // The table is searched in lowercase with a straight apostrophe, so "Don’t" is looked up
        // as "don't".
        QString text = lowercased(token.text);
        text.replace(u'’', u'\'');
        return contractions().contains(text);
    });
}

// Words are looked up exactly as given, without the lowercasing isAllContractions does, so their
// case must already match the table.
bool isAllStopWords(const QStringList& words)
{
    return std::all_of(words.begin(), words.end(),
                       [](const QString& word) { return stopWords().contains(word); });
}

} // namespace quillon::CorrectionRules
