/*
 * Checks what evaluate() concludes from an edited text: which new terms are kept and how sure it
 * is of each. judge() boils the result for a single edit down to one Outcome and one term, and two
 * tables run through it for the Latin and the Chinese rules. The later tests read the Evaluation
 * itself, for limits on the size of an edit and on the number of sure terms. They all share a
 * fixture that sets up language tools, and one test puts its own name tagger on top.
 */
#include "learning/RuleEvaluator.h"

#include "tests/support/CorrectionLanguageTools.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::CorrectionRules;
using namespace Qt::StringLiterals;

namespace {

// unsure is what remains: the term is in from, but in none of the combinations judge() tests for.
// pairKeyedNoModel needs the term in both lists.
enum class Outcome { none, sure, unsure, modelOnly, pairKeyedNoModel };

// What one edit becomes: the outcome of its only kept verdict, and that verdict's term.
std::pair<Outcome, QString> judge(const QString& before, const QString& after)
{
    const Evaluation e = evaluate(before, after, {before});
    // No kept term means no verdict. Returning here also keeps firstKey() from being called on an
    // empty map.
    if (e.from.isEmpty())
        return {Outcome::none, QString()};
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and can't be
    // used in a function that returns one.
    EXPECT_EQ(e.from.size(), 1) << before.toStdString();
    const QString term = e.from.firstKey();
    if (e.sure.contains(term))
        return {Outcome::sure, term};
    // A term that is pair-keyed but may still go to the model falls through and is reported as
    // modelOnly or unsure.
    if (e.pairKeyed.contains(term) && e.noModel.contains(term))
        return {Outcome::pairKeyedNoModel, term};
    return {e.modelOnly.contains(term) ? Outcome::modelOnly : Outcome::unsure, term};
}

// One row of a verdict table. Rows with Outcome::none have an empty term, which compares equal to
// the null QString that judge() returns.
struct VerdictCase
{
    const char16_t* before;
    const char16_t* after;
    Outcome outcome;
    const char16_t* term;
};

class RuleEvaluatorTest : public ::testing::Test
{
    test::CorrectionLanguageScope m_tools;
};

TEST_F(RuleEvaluatorTest, LatinRuleVerdicts)
{
    // The first eight rows teach nothing, the rest keep a term. Some rows are best read as pairs:
    // the→The at the start is only a change of case and is dropped, but Steven→Stephen in the same
    // position is kept. P99→P95 changes the digits and is dropped, while Kwen3→Qwen3 keeps its 3
    // and is sure.
    const VerdictCase cases[] = {
        {u"the plan is ready", u"The plan is ready", Outcome::none, u""}, // sentence start
        {u"this is not ok", u"this is NOT ok", Outcome::none, u""},       // emphasis
        {u"this is so cool", u"this is so coool", Outcome::none, u""},    // drawn out
        {u"接口走 HTTP", u"接口走 HTTPS", Outcome::none, u""},            // inflection
        {u"文件有 20MB", u"文件有 20GB", Outcome::none, u""},             // unit after a number
        {u"看 P99", u"看 P95", Outcome::none, u""},                       // other digits
        {u"I wanna go", u"I gonna go", Outcome::none, u""},               // contractions
        {u"Turn on the lead light", u"Turn on the LED light", Outcome::none, u""}, // acronym guard
        {u"换成 Kwen3 试试", u"换成 Qwen3 试试", Outcome::sure, u"Qwen3"},         // same digits
        {u"把代码推到 github 上", u"把代码推到 GitHub 上", Outcome::sure, u"GitHub"},
        {u"用 red is 做缓存", u"用 redis 做缓存", Outcome::modelOnly, u"redis"}, // joined words
        {u"调用 get user by id 拿数据", u"调用 getUserById 拿数据", Outcome::unsure,
         u"getUserById"},
        {u"Steven said it's fine", u"Stephen said it's fine", Outcome::pairKeyedNoModel,
         u"Stephen"},
        {u"这个 Model 不太对", u"这个 Modal 不太对", Outcome::unsure, u"Modal"},
    };
    for (const VerdictCase& c : cases) {
        const auto [outcome, term] =
            judge(QString::fromUtf16(c.before), QString::fromUtf16(c.after));
        // The new text is printed on failure, because it is the only thing that tells which row
        // went wrong.
        EXPECT_EQ(outcome, c.outcome) << QString::fromUtf16(c.after).toStdString();
        EXPECT_EQ(term, QString::fromUtf16(c.term)) << QString::fromUtf16(c.after).toStdString();
    }
}

TEST_F(RuleEvaluatorTest, ChineseRuleVerdicts)
{
    // A term can be smaller than the name it belongs to: 越→月 gives 月, not 月之暗面. In 他说明天到 the 明
    // belongs to 明天, so 说 stands alone as a word instead of being read as 说明. In the last row each
    // Han character is a token, which makes seven.
    const VerdictCase cases[] = {
        {u"把这个发给付岚看一下", u"把这个发给傅岚看一下", Outcome::sure, u"傅岚"}, // tagged name
        {u"模型是越之暗面的", u"模型是月之暗面的", Outcome::modelOnly, u"月"}, // lone homophone
        {u"我在看一下", u"我再看一下", Outcome::none, u""},        // joined into a longer word
        {u"他所明天到", u"他说明天到", Outcome::modelOnly, u"说"}, // stands before the day word
        {u"我以为是这样", u"我已位是这样", Outcome::none, u""},    // function characters only
        {u"去看一下质朴的存档", u"去看一下智谱的存档", Outcome::unsure, u"智谱"},   // homophone
        {u"我昨天碰到挪起名了", u"我昨天碰到罗启明了", Outcome::unsure, u"罗启明"}, // near name
        {u"你让 AI 写个草稿，现往之后给我看", u"你让 AI 写个草稿，写完之后给我看", Outcome::none,
         u""},                                                        // ends in a result complement
        {u"看一下存档", u"看一下账单", Outcome::none, u""},           // rewording
        {u"发到非输上", u"发到一二三四五六七上", Outcome::none, u""}, // seven tokens
    };
    for (const VerdictCase& c : cases) {
        const auto [outcome, term] =
            judge(QString::fromUtf16(c.before), QString::fromUtf16(c.after));
        EXPECT_EQ(outcome, c.outcome) << QString::fromUtf16(c.after).toStdString();
        EXPECT_EQ(term, QString::fromUtf16(c.term)) << QString::fromUtf16(c.after).toStdString();
    }
    // judge() reports this name as unsure, which hides that it is pair-keyed as well, so the list
    // is checked here.
    EXPECT_TRUE(
        evaluate(u"我昨天碰到挪起名了"_s, u"我昨天碰到罗启明了"_s, {u"我昨天碰到挪起名了"_s})
            .pairKeyed.contains(u"罗启明"_s));
}

// The inner scope replaces the fixture's tools until the test ends. It starts from a copy of the
// usual set, so only the name tagger differs. One character changes, 汪 to 王, but the term has to
// be the whole name.
TEST_F(RuleEvaluatorTest, SureNameStartingWithASurnameKeepsItsVerdict)
{
    platform::LanguageTools tools = test::correctionLanguageTools();
    auto names = std::make_shared<platform::sim::SimNameTagger>();
    names->addName(u"王芳"_s);
    tools.names = names;
    const platform::ScopedLanguageTools scoped(tools);
    const auto [outcome, term] = judge(u"我和汪芳开会"_s, u"我和王芳开会"_s);
    EXPECT_EQ(outcome, Outcome::sure);
    EXPECT_EQ(term, u"王芳");
}

TEST_F(RuleEvaluatorTest, NothingForEqualTextsOrEditsOutsideTheChunks)
{
    // Three ways to get nothing: equal texts, a chunk that isn't in the text, and an edit on the
    // line above the chunk.
    EXPECT_TRUE(evaluate(u"让 JLM 跑"_s, u"让 JLM 跑"_s, {u"让 JLM 跑"_s}).isEmpty());
    EXPECT_TRUE(evaluate(u"让 JLM 跑"_s, u"让 GLM 跑"_s, {u"别的话"_s}).isEmpty());
    EXPECT_TRUE(evaluate(u"先 JLM\n让 AB 跑"_s, u"先 GLM\n让 AB 跑"_s, {u"让 AB 跑"_s}).isEmpty());
}

TEST_F(RuleEvaluatorTest, SizeLimitsTellARewriteFromAFix)
{
    // Five spoken tokens: four changed is a rewrite, three are judged.
    EXPECT_TRUE(
        evaluate(u"aa bb cc dd ee"_s, u"aa XX YY ZZ WW"_s, {u"aa bb cc dd ee"_s}).isEmpty());
    // The three new words stand apart with bb and dd between them, so each is a replacement of its
    // own.
    EXPECT_FALSE(
        evaluate(u"aa bb cc dd ee"_s, u"GitHub bb GitLab dd NuGet"_s, {u"aa bb cc dd ee"_s})
            .isEmpty());
    // The same edit with dd→Kafka as the fourth change, and nothing is kept, not even the terms
    // accepted above.
    EXPECT_TRUE(
        evaluate(u"aa bb cc dd ee"_s, u"GitHub bb GitLab Kafka NuGet"_s, {u"aa bb cc dd ee"_s})
            .isEmpty());
    // Ten spoken tokens: six changed is a rewrite, five are judged.
    const QString ten = u"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10"_s;
    EXPECT_TRUE(evaluate(ten, u"x1 x2 x3 x4 x5 x6 w7 w8 w9 w10"_s, {ten}).isEmpty());
    EXPECT_FALSE(
        evaluate(ten, u"GitHub w2 GitLab w4 NuGet w6 Kafka w8 Jira w10"_s, {ten}).isEmpty());
    // One more than the case before: w10→Redis is the sixth change of ten.
    EXPECT_TRUE(
        evaluate(ten, u"GitHub w2 GitLab w4 NuGet w6 Kafka w8 Jira Redis"_s, {ten}).isEmpty());
}

TEST_F(RuleEvaluatorTest, SevenReplacementsAreARewrite)
{
    // Seven of 23 tokens change, well under half, so the number of replacements is what rules this
    // out and not their share.
    const QString before = u"a1 b c2 d e3 f g4 h i5 j k6 l m7 n o p q r s t u v w"_s;
    const QString after = u"A1x b C2x d E3x f G4x h I5x j K6x l M7x n o p q r s t u v w"_s;
    EXPECT_TRUE(evaluate(before, after, {before}).isEmpty());
}

TEST_F(RuleEvaluatorTest, ReplacementsWithPunctuationOrTooManyWordsTeachNothing)
{
    EXPECT_TRUE(evaluate(u"用 a b 测"_s, u"用 Git,Hub 测"_s, {u"用 a b 测"_s}).isEmpty());
    // The unchanged words at the end keep the share of changed tokens low, 5 of 12. What is
    // refused is the five words standing in for one.
    const QString five = u"用 one two three four five 测 and more words here now"_s;
    EXPECT_TRUE(evaluate(five, u"用 GitHub 测 and more words here now"_s, {five}).isEmpty());
    // A single word can be too long to be a term, and adding 's to a word that was already there
    // makes no new one.
    EXPECT_TRUE(
        evaluate(u"用 a 测"_s, u"用 GitHubGitHubGitHubGitHubGitHubGitHubGitHu 测"_s, {u"用 a 测"_s})
            .isEmpty());
    EXPECT_TRUE(
        evaluate(u"用 Claude 模型"_s, u"用 Claude's 模型"_s, {u"用 Claude 模型"_s}).isEmpty());
}

TEST_F(RuleEvaluatorTest, AtMostThreeSureTermsAndFirstSpellingWins)
{
    const QString before = u"看 github 和 gitlab 和 nuget 和 npmjs 吧"_s;
    const Evaluation e = evaluate(before, u"看 GitHub 和 GitLab 和 NuGet 和 NpmJs 吧"_s, {before});
    // The fourth term, NpmJs, misses the sure list but stays in from, which maps each term to the
    // text it replaced.
    EXPECT_EQ(e.sure, QStringList({u"GitHub"_s, u"GitLab"_s, u"NuGet"_s}));
    EXPECT_EQ(e.from.size(), 4);
    EXPECT_EQ(e.from.value(u"NpmJs"_s), u"npmjs");

    const QString twice = u"看 github 和 github 吧"_s;
    // GITHUB differs from GitHub only in case, so the spelling that comes first in the text wins.
    const Evaluation once = evaluate(twice, u"看 GitHub 和 GITHUB 吧"_s, {twice});
    EXPECT_EQ(once.sure, QStringList({u"GitHub"_s}));
}

} // namespace
