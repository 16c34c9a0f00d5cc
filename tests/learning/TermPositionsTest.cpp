/*
 * Checks the string helpers around a term named by the model: whether it may be accepted for an
 * edit, how honorifics come off it, and where it stands in a text that is edited again. They take
 * plain strings and token lists, so no fixture is needed.
 */
#include "learning/TermPositions.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::CorrectionRules;
using namespace Qt::StringLiterals;

namespace {

TEST(TermPositions, AcceptsOnlyWholeNewWordsThatGoWithTheAskedOnes)
{
    // The arguments are the term, the old text, the new text and the terms asked about. cere is
    // refused as part of a word, modal because it has nothing to do with cerebras, and 暗面 because
    // it leaves out the 月 that was asked about.
    EXPECT_TRUE(acceptsModelTerm(u"cerebras"_s, u"ServerBrush"_s, u"cerebras"_s, {u"cerebras"_s}));
    EXPECT_FALSE(acceptsModelTerm(u"cere"_s, u"ServerBrush"_s, u"cerebras"_s, {u"cerebras"_s}));
    EXPECT_FALSE(acceptsModelTerm(u"modal"_s, u"model"_s, u"modal"_s, {u"cerebras"_s}));
    EXPECT_TRUE(acceptsModelTerm(u"月之暗面"_s, u"越之暗面"_s, u"月之暗面"_s, {u"月"_s}));
    EXPECT_FALSE(acceptsModelTerm(u"暗面"_s, u"越之暗面"_s, u"月之暗面"_s, {u"月"_s}));
    const QString sixty(60, QChar(u'a'));
    // 60 characters are accepted, 61 are not.
    EXPECT_TRUE(acceptsModelTerm(sixty, u"x"_s, sixty, {sixty}));
    const QString sixtyOne(61, QChar(u'a'));
    EXPECT_FALSE(acceptsModelTerm(sixtyOne, u"x"_s, sixtyOne, {sixtyOne}));
}

TEST(TermPositions, ChangedSpanWithEdges)
{
    const QStringList to{u"月"_s, u"之"_s, u"暗"_s, u"面"_s};
    const PairEdges gluedLeft{PairEdges::Edge{0, true}, std::nullopt};
    EXPECT_TRUE(fitsChangedSpan({{0, 1}}, {}, {}, to, to, std::nullopt));
    // The same span as above, refused once the left edge is given.
    EXPECT_FALSE(fitsChangedSpan({{0, 1}}, {}, {}, to, to, gluedLeft));
    EXPECT_FALSE(fitsChangedSpan({{0, 1}}, {{2, 4}}, {}, to, to, std::nullopt));
    // With the second range {2, 4} all four tokens are refused, but the first one alone passes.
    EXPECT_TRUE(fitsChangedSpan({{0, 1}}, {{2, 4}}, {}, to.mid(0, 1), to, std::nullopt));
}

TEST(TermPositions, Honorifics)
{
    EXPECT_EQ(stripHonorifics(u"部長さん"_s, u"部町さんに"_s, u"部長さんに"_s), u"部長");
    EXPECT_EQ(stripHonorifics(u"お客さん"_s, u"お客さんが"_s, u"お客さんが"_s), u"お客さん");
    EXPECT_EQ(stripHonorifics(u"ねこさん"_s, u"ねこさんが"_s, u"ねこさんが"_s), u"ねこさん");
    // Taking さん off would leave a single Han character, so it stays. 赤ちゃん does lose its ending,
    // which is where that edit took place.
    EXPECT_EQ(stripHonorifics(u"林さん"_s, u"森さんが"_s, u"林さんが"_s), u"林さん");
    EXPECT_EQ(stripHonorifics(u"赤ちゃん"_s, u"赤ちゅんが"_s, u"赤ちゃんが"_s), u"赤");
    // 君 comes off a katakana name, but 山田君 and 李君 keep it after Han characters.
    EXPECT_EQ(stripHonorifics(u"ロボ君"_s, u"ロポ君が"_s, u"ロボ君が"_s), u"ロボ");
    EXPECT_EQ(stripHonorifics(u"山田君"_s, u"山口君が"_s, u"山田君が"_s), u"山田君");
    // 님 is removed together with the space before it, while 선생님, written as one word, stays whole.
    EXPECT_EQ(stripHonorifics(u"사장 님"_s, u"사정 님이"_s, u"사장 님이"_s), u"사장");
    EXPECT_EQ(stripHonorifics(u"선생님"_s, u"선셍님이"_s, u"선생님이"_s), u"선생님");
    EXPECT_EQ(stripHonorifics(u"李君"_s, u"里君"_s, u"李君"_s), u"李君");
}

TEST(TermPositions, WordExtensionsAndCounts)
{
    // A plural s, -ing, 's or a hyphenated number doesn't make a longer word out of GLM; other
    // letters do.
    EXPECT_TRUE(extendsWord(u"GLMax"_s, u"GLM"_s));
    for (const QString& word : {u"GLMs"_s, u"GLMing"_s, u"GLM's"_s, u"GLM-4"_s, u"GLM"_s})
        EXPECT_FALSE(extendsWord(word, u"GLM"_s)) << word.toStdString();
    // Matches may overlap: "a a" is found in "a a a" at words 0 and 1. A phrase longer than the
    // text gives 0.
    EXPECT_EQ(occurrenceCount(u"a a"_s, u"a a a"_s), 2);
    EXPECT_EQ(occurrenceCount(u"a a a a"_s, u"a a a"_s), 0);
}

TEST(TermPositions, TermStandsWhereTheEditPutIt)
{
    // Positions count tokens from 0, and the inflected GLMs still holds the term.
    EXPECT_EQ(termPosition(u"GLM"_s, u"Ask JRM now"_s, u"Ask GLMs now"_s), 1);
    // GLM is in the text but was there before the edit, which changed only JRM, so it has no
    // position.
    EXPECT_EQ(termPosition(u"GLM"_s, u"GLM and JRM"_s, u"GLM and XYZ"_s), std::nullopt);
    const auto spot = spotReplacement(1, u"GLM"_s, u"Ask GLM now"_s, u"Ask Zhipu AI now"_s);
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->words, QStringList({u"Zhipu"_s, u"AI"_s}));
    // words has the full replacement and word its first token.
    EXPECT_EQ(spot->word, u"Zhipu");
    const auto deleted = spotReplacement(1, u"GLM"_s, u"Ask GLM now"_s, u"Ask now"_s);
    // A deleted term still gives a result, just without a word, so a deletion can be told apart
    // from no answer at all.
    ASSERT_TRUE(deleted);
    EXPECT_FALSE(deleted->word.has_value());
}

} // namespace
