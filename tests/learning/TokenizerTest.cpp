/*
 * Checks the tokenizer and the text rules that build on it: secret-looking words, clause marks,
 * sentence starts, and Korean and Japanese particles. describe() writes tokens as one line, so a
 * table can show kind and text together. The later tests tokenize first and then address tokens by
 * index, so a change in how text is cut shifts the indexes they expect.
 */
#include "learning/Tokenizer.h"
#include "learning/ClauseMarks.h"
#include "learning/KoreanGrammar.h"
#include "learning/SecretText.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::CorrectionRules;
using namespace Qt::StringLiterals;

namespace {

// p stands for whatever is neither a word nor Han, which is punctuation in these cases.
QString describe(const Tokens& tokens)
{
    QStringList parts;
    for (const Token& token : tokens) {
        const char* kind = token.isWord() ? "w" : token.isHan() ? "h" : "p";
        parts.append(QString::fromLatin1(kind) + u':' + token.text);
    }
    return parts.join(u' ');
}

TEST(Tokenizer, CutsWordsHanAndPunctuation)
{
    // A sign joins a word only where it has the right neighbours. 1+1 is one word but the plus of
    // +1 stands alone, and a hyphen holds e-mail together but not abc-中文 or end-. The same goes
    // for dots: U.S keeps the inner one and loses the last. Hangul is reported like Han, one token
    // for each syllable.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"A++ and G# 1+1", u"w:A++ w:and w:G# w:1+1"},
        {u"+1", u"p:+ w:1"},
        {u"abc-中文", u"w:abc p:- h:中 h:文"},
        {u"e-mail.", u"w:e-mail p:."},
        {u"end-", u"w:end p:-"},
        {u"don’t U.S.", u"w:don’t w:U.S p:."},
        {u"2024年", u"w:2024 h:年"},
        {u"한국어 공부", u"h:한 h:국 h:어 h:공 h:부"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(describe(tokenize(QString::fromUtf16(text))), QString::fromUtf16(expected))
            << QString::fromUtf16(text).toStdString();
}

TEST(Tokenizer, RangesAreUtf16OffsetsOfTheText)
{
    const QString text = QStringLiteral("看 𠀀 GLM's");
    const Tokens tokens = tokenize(text);
    ASSERT_EQ(tokens.size(), 3);
    // 𠀀 lies outside the basic plane and takes two UTF-16 units, so it ends at 4 and GLM's starts
    // at 5.
    EXPECT_EQ(tokens[1].range, (TextRange{2, 4}));
    EXPECT_EQ(tokens[2].range, (TextRange{5, 10}));
    EXPECT_TRUE(tokenize(QString()).isEmpty());
}

TEST(SecretText, TellsSecretLookingWords)
{
    // Groups are runs of letters or digits: a1b2c3 has six, iPhone15 has two. In a longer text,
    // one such word is enough for true.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"abcd12345", true},    // four or more digits in a row
        {u"2024年", false},      // no Latin-side letter
        {u"ABCDE-12", false},    // a letters-only run and only two digits
        {u"a1b2c3", true},       // four or more groups
        {u"iPhone15", false},    // letters then digits
        {u"abc-1234", true},     // four digits in a row
        {u"ab12-cd34", true},    // no letters-only run, four digits
        {u"hello world", false}, // no digit
        {u"my key sK9dLm2Qx7Ba4", true},
        {u"", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(looksLikeSecret(QString::fromUtf16(text)), expected)
            << QString::fromUtf16(text).toStdString();
}

TEST(ClauseMarks, KindsOfClauses)
{
    EXPECT_EQ(clauseKind(u"你们好吗"), ClauseKind::chinese);
    EXPECT_EQ(clauseKind(u"好きだね"), ClauseKind::japanese);
    // 的 points to Chinese and ね to Japanese, so the clause stays neutral, as does text with no
    // sign of either.
    EXPECT_EQ(clauseKind(u"好的ね"), ClauseKind::neutral);
    EXPECT_EQ(clauseKind(u"plain Latin text"), ClauseKind::neutral);
}

TEST(ClauseMarks, LaterChunkOccurrenceIsThePastedOne)
{
    // Both lines match the chunk and have five tokens each. The later one has to be marked, and
    // the chunk "x", which isn't in the text, changes nothing.
    const QString text = QStringLiteral("去看一下 JRM\n去看一下 JRM");
    const Tokens tokens = tokenize(text);
    const ClauseMarks marks =
        clauseMarks(tokens, text, {QStringLiteral("去看一下 JRM"), QStringLiteral("x")});
    ASSERT_EQ(tokens.size(), 10);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(marks.inChunk[i]) << i;
    for (int i = 5; i < 10; ++i)
        EXPECT_TRUE(marks.inChunk[i]) << i;
    // Tokens outside the chunks have the clause id -1.
    EXPECT_EQ(marks.clauseIds[0], -1);
    EXPECT_EQ(marks.clauseIds[9], 0);
}

TEST(ClauseMarks, OneCharacterChunkMarksNothing)
{
    // 好 does occur in the text, but a chunk of one character is too little to tell where the paste
    // was.
    const QString text = QStringLiteral("好 的");
    const ClauseMarks marks = clauseMarks(tokenize(text), text, {QStringLiteral("好")});
    EXPECT_FALSE(marks.inChunk[0]);
}

TEST(ClauseMarks, SentenceStarts)
{
    const QString text = QStringLiteral("note: Fine\nNext one");
    // The tokens are note, the colon, Fine, Next and one, with indexes 0 to 4.
    const Tokens tokens = tokenize(text);
    EXPECT_TRUE(startsSentence(tokens, 0, text));
    EXPECT_TRUE(startsSentence(tokens, 2, text)); // after ":"
    EXPECT_TRUE(startsSentence(tokens, 3, text)); // after a line break
    EXPECT_FALSE(startsSentence(tokens, 4, text));
    // The line around "n" of Fine ends at 10, before the line break.
    EXPECT_EQ(lineRange({8, 9}, text), (TextRange{0, 10}));
}

TEST(KoreanGrammar, SpacesThatAreGrammarAreNotJoins)
{
    const QString particle = QStringLiteral("책 을");
    // The index names the token before the space. Here 을 is a particle, and below a full stop
    // follows; both belong to what comes before, so the space there is no part of a name.
    EXPECT_TRUE(isKoreanGrammarJoin(tokenize(particle), 0));
    const QString end = QStringLiteral("책 .");
    EXPECT_TRUE(isKoreanGrammarJoin(tokenize(end), 0));
    const QString name = QStringLiteral("민 준");
    EXPECT_FALSE(isKoreanGrammarJoin(tokenize(name), 0));
    EXPECT_EQ(splitKoreanParticle(QStringLiteral("학교에서")),
              std::pair(QStringLiteral("학교"), QStringLiteral("에서")));
}

TEST(KoreanGrammar, JapaneseParticleSwapAfterANoun)
{
    const QString after = QStringLiteral("東京に行く");
    const Tokens tokens = tokenize(after);
    const Tokens replaced = tokenize(QStringLiteral("へ"));
    const Tokens replacing = tokenize(QStringLiteral("に"));
    // に is token 2 of the new text, right after the noun 東京.
    EXPECT_TRUE(isParticleSwap(replaced, replacing, tokens, 2, 3, after, false));
    // に has the same index here, but hiragana comes before it, and that isn't taken for a noun.
    const QString hiragana = QStringLiteral("ここに行く");
    EXPECT_FALSE(isParticleSwap(replaced, replacing, tokenize(hiragana), 2, 3, hiragana, false));
}

} // namespace
