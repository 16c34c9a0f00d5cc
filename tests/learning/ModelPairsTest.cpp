/*
 * Checks which short before and after excerpts of an edit are picked for the model, and which are
 * held back. shown() prints the picked pairs as from→to, so a test can compare excerpt, order and
 * number in one go. The ModelPairTexts tests cover the filters on single strings and do without
 * the language tools of the fixture.
 */
#include "learning/ModelPairs.h"

#include "tests/support/CorrectionLanguageTools.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::CorrectionRules;
using namespace Qt::StringLiterals;

namespace {

// With no chunks given, the whole old text is the pasted passage. The limit is fixed at 4 pairs.
QStringList shown(const QString& before, const QString& after, const QSet<QString>& unsure,
                  const QStringList& chunks = {})
{
    QStringList labels;
    for (const auto& [from, to] :
         correctionPairs(before, after, chunks.isEmpty() ? QStringList{before} : chunks, unsure, 4))
        labels.append(from + u"→" + to);
    return labels;
}

// GoogleTest builds a new fixture for each test, so the language tools are in place before the
// body runs and go away after it.
class ModelPairsTest : public ::testing::Test
{
    test::CorrectionLanguageScope m_tools;
};

// These pin the system word segmenter (ICU) on the examples of the rules.
TEST_F(ModelPairsTest, HanContextAroundAChange)
{
    EXPECT_EQ(shown(u"明天和质朴开会"_s, u"明天和智谱开会"_s, {u"智谱"_s}),
              QStringList({u"明天和质朴开会→明天和智谱开会"_s}));
    // The chunk starts at 质朴, so the context may not reach back to 明天和.
    EXPECT_EQ(shown(u"明天和质朴开会"_s, u"明天和智谱开会"_s, {u"智谱"_s}, {u"质朴开会"_s}),
              QStringList({u"质朴开会→智谱开会"_s}));
    // Two words stay on either side: 下午 and 和 before the change, 的 and 同事 after it.
    EXPECT_EQ(shown(u"今天下午和质朴的同事开会"_s, u"今天下午和智谱的同事开会"_s, {u"智谱"_s}),
              QStringList({u"下午和质朴的同事→下午和智谱的同事"_s}));
    // The change is four characters long here, and the context on the right ends after 的.
    EXPECT_EQ(
        shown(u"今天下午和斗暴鞋作的团队开会"_s, u"今天下午和豆包写作的团队开会"_s, {u"豆包"_s}),
        QStringList({u"下午和斗暴鞋作的→下午和豆包写作的"_s}));
}

TEST_F(ModelPairsTest, PlacesWithTooManyWordsAreSkipped)
{
    // Five neighbouring words change and form a single place. It is too long to send, although it
    // holds the unsure bx.
    EXPECT_TRUE(
        shown(u"Aa1 bb cc dd ee ff gg hh ii jj"_s, u"Ax1 bx cx dx ex ff gg hh ii jj"_s, {u"bx"_s})
            .isEmpty());
}

TEST_F(ModelPairsTest, AtMostTheLimitInTextOrder)
{
    // The unchanged 一 separates five places, one more than the limit, so eee→vvv is left out.
    const QStringList pairs =
        shown(u"aaa 一 bbb 一 ccc 一 ddd 一 eee"_s, u"xxx 一 yyy 一 zzz 一 www 一 vvv"_s,
              {u"xxx"_s, u"yyy"_s, u"zzz"_s, u"www"_s, u"vvv"_s});
    EXPECT_EQ(pairs, QStringList({u"aaa→xxx"_s, u"bbb→yyy"_s, u"ccc→zzz"_s, u"ddd→www"_s}));
}

TEST_F(ModelPairsTest, OnlyPlacesThatHoldAnUnsureTerm)
{
    // model→modal is a change too, but modal isn't among the unsure terms.
    EXPECT_EQ(shown(u"电话 555 0100，找 ServerBrush 的 model 组"_s,
                    u"电话 555 0199，找 cerebras 的 modal 组"_s, {u"cerebras"_s}),
              QStringList({u"ServerBrush→cerebras"_s}));
}

TEST_F(ModelPairsTest, NumbersAndSecretsAreNeverSent)
{
    // The number changes right beside the name and ends up in the same place, which holds back the
    // whole pair. In each case here the new term is listed as unsure, so its content is what keeps
    // it from being sent.
    EXPECT_TRUE(
        shown(u"找 ServerBrush 5678 谈"_s, u"找 cerebras 5679 谈"_s, {u"cerebras"_s}).isEmpty());
    EXPECT_TRUE(
        shown(u"找 ServerBrush 1234-5678 谈"_s, u"找 cerebras 1234-5679 谈"_s, {u"cerebras"_s})
            .isEmpty());
    EXPECT_TRUE(shown(u"密码是 blue sky"_s, u"密码是 a8Kd93Lm2Q"_s, {u"a8Kd93Lm2Q"_s}).isEmpty());
    EXPECT_TRUE(shown(u"看 cerebras"_s, u"看 cerebras.com"_s, {u"cerebras.com"_s}).isEmpty());
}

TEST_F(ModelPairsTest, SamePlaceTwiceGivesOnePair)
{
    // Both places give the same from and to, and asking once is enough.
    EXPECT_EQ(shown(u"ServerBrush 和 ServerBrush"_s, u"cerebras 和 cerebras"_s, {u"cerebras"_s}),
              QStringList({u"ServerBrush→cerebras"_s}));
}

TEST_F(ModelPairsTest, KanaPlaceHasNoEdges)
{
    const QString before = u"昨日スミスさんに会った"_s;
    // Calls modelPairs() directly, because correctionPairs() as used in shown() gives only the two
    // texts and not the chinese flag or the edges.
    const QList<ModelPair> pairs =
        modelPairs({before, u"昨日スミトさんに会った"_s, {before}, {u"スミト"_s}, {}, 4});
    ASSERT_EQ(pairs.size(), 1);
    EXPECT_FALSE(pairs[0].chinese);
    EXPECT_FALSE(pairs[0].edges.has_value());
    EXPECT_TRUE(pairs[0].to.contains(u"スミト"));
}

TEST(ModelPairTexts, FitsServer)
{
    EXPECT_TRUE(fitsServer(u"GPT-5 Llama"_s));
    // Refused at 27 characters, far below the 80 that hyphens may reach, so length alone doesn't
    // decide. Han characters weigh more as well: 14 fit and 15 don't.
    EXPECT_FALSE(fitsServer(u"GPT-5 Llama-3.1 Qwen2.5-72B"_s));
    EXPECT_TRUE(fitsServer(u"月之暗面的模型"_s));
    EXPECT_FALSE(fitsServer(QString(15, QChar(u'字'))));
    EXPECT_TRUE(fitsServer(QString(14, QChar(u'字'))));
    EXPECT_FALSE(fitsServer(QString(81, QChar(u'-'))));
    EXPECT_TRUE(fitsServer(QString(80, QChar(u'-'))));
    EXPECT_TRUE(fitsServer(QString()));
}

TEST(ModelPairTexts, LooksLikeDomain)
{
    // The empty string counts as a domain here, so callers get true for it.
    for (const QString& text :
         {u"me@example"_s, u"555-0100"_s, u"ftp://x"_s, u"www.x"_s, u"go to www.x"_s,
          u"cerebras.com"_s, u"cerebras.de/path"_s, QString()})
        EXPECT_TRUE(looksLikeDomain(text)) << text.toStdString();
    // cerebras.community contains ".com" but goes on after it, so matching a bare prefix of the
    // ending would be wrong.
    for (const QString& text : {u"cerebras"_s, u"cerebras.community"_s, u"U.S"_s})
        EXPECT_FALSE(looksLikeDomain(text)) << text.toStdString();
}

TEST(ModelPairTexts, ControlCharacters)
{
    // U+202E turns the text direction around and is invisible, so it counts like a tab does.
    EXPECT_TRUE(hasControlCharacters(u"a\u202Eb"_s));
    EXPECT_TRUE(hasControlCharacters(u"a\tb"_s));
    EXPECT_FALSE(hasControlCharacters(u"a b"_s));
}

} // namespace
