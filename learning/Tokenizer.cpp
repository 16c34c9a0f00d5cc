/*
 * Splits text into tokens in one pass over its characters, with at most one word open at a time.
 * White space, a Han character, or a mark that cannot stay inside a word closes the open word; the
 * latter two then become tokens of their own. Each token carries its range in the source text,
 * which ties it back to its place there.
 */
#include "learning/Tokenizer.h"

#include "learning/CharacterClasses.h"
#include "learning/RuleText.h"

#include <optional>

namespace quillon::CorrectionRules {
namespace {

bool isJoiner(QStringView ch)
{
    return ch == u"-" || ch == u"_" || ch == u"." || ch == u"'" || ch == u"’";
}

// "GLM-4" stays one word, while in "GLM-中" the hyphen ends the word and becomes a punct token.
bool continuesWordAfterJoiner(QStringView next)
{
    return isLetterOrNumber(next) && !isCJKCharacter(next);
}

} // namespace

Tokens tokenize(const QString& text)
{
    Tokens tokens;
    const QList<TextRange> chars = characterRanges(text);
    std::optional<int> wordStart;

    auto closeWord = [&](int end) {
        if (!wordStart)
            return;
        const TextRange range{*wordStart, end};
        tokens.append({slice(text, range), range, Token::Kind::word});
        wordStart.reset();
    };
    auto emitSingle = [&](TextRange range, Token::Kind kind) {
        tokens.append({slice(text, range), range, kind});
    };

    for (int i = 0; i < chars.size(); ++i) {
        const TextRange range = chars[i];
        const QStringView ch = QStringView(text).mid(range.start, range.length());
        if (isWhiteSpace(ch)) {
            closeWord(range.start);
        } else if (isCJKCharacter(ch)) {
            closeWord(range.start);
            emitSingle(range, Token::Kind::han);
        } else if (isLetterOrNumber(ch)) {
            if (!wordStart)
                wordStart = range.start;
        } else if (wordStart) {
            const bool hasNext = i + 1 < chars.size();
            const QStringView next =
                hasNext ? QStringView(text).mid(chars[i + 1].start, chars[i + 1].length())
                        : QStringView();
            if (isJoiner(ch) && hasNext && continuesWordAfterJoiner(next))
                continue;
            // Unlike a joiner, these marks need no letter after them, so "C++" and "C#" keep
            // theirs even at the end of the text. A leading "+" finds no open word and becomes
            // punct.
            if (ch == u"+" || ch == u"#")
                continue;
            closeWord(range.start);
            emitSingle(range, Token::Kind::punct);
        } else {
            emitSingle(range, Token::Kind::punct);
        }
    }
    closeWord(int(text.size()));
    return tokens;
}

QString stripWhitespaceScalars(QStringView text)
{
    QString result;
    for (char32_t c : scalars(text)) {
        if (!isWhiteSpaceScalar(c))
            result += QString::fromUcs4(&c, 1);
    }
    return result;
}

} // namespace quillon::CorrectionRules
