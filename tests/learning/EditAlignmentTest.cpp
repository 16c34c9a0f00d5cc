/*
 * Checks the diff of two token lists and the way its hunks are grouped into corrected terms. The
 * DiffHunks tests call the diff directly on plain word lists. The others go through align(), which
 * runs the whole chain: tokens, clause marks, raw hunks, the split of confusable tails and finally
 * the groups, each step using results of earlier ones.
 */
#include "learning/EditAlignment.h"
#include "learning/CharacterClasses.h"
#include "learning/ClauseMarks.h"
#include "learning/Tokenizer.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::CorrectionRules;
using namespace Qt::StringLiterals;

namespace {

QStringList words(int count, const QString& word = u"w"_s)
{
    return QStringList(count, word);
}

struct Aligned
{
    Tokens a;
    Tokens b;
    Hunks hunks;
    Alignment alignment;
};

// The old text is passed as its own chunk, so the edit lies inside the pasted passage. raw.value()
// throws when the diff gives up, which limits this helper to short texts.
Aligned align(const QString& before, const QString& after)
{
    Aligned result{tokenize(before), tokenize(after), {}, {}};
    const ClauseMarks marks = clauseMarks(result.a, before, {before});
    const auto raw = diffHunks(tokenTexts(result.a), tokenTexts(result.b));
    result.hunks = splitConfusableTail(raw.value(), result.a, result.b, marks.japanese);
    result.alignment = kanaGroups(result.a, result.b, result.hunks, before, after, marks);
    return result;
}

TEST(DiffHunks, EqualListsGiveNoHunk)
{
    EXPECT_EQ(diffHunks(words(3), words(3)), Hunks());
}

TEST(DiffHunks, OneReplacedWordInALongText)
{
    QStringList before = words(1000);
    QStringList after = before;
    after[500] = u"x"_s;
    // Ranges are half open, old side first: {500, 501} is the one token at index 500.
    EXPECT_EQ(diffHunks(before, after), Hunks({Hunk{{500, 501}, {500, 501}}}));
}

TEST(DiffHunks, GivesUpOnMiddlesOfMoreThan3000Tokens)
{
    const QStringList a = words(1500, u"a"_s);
    // The lists share no token, so nothing can be trimmed: 1500 + 1501 = 3001 is over the limit,
    // 1500 + 1500 = 3000 is not.
    EXPECT_EQ(diffHunks(a, words(1501, u"b"_s)), std::nullopt);
    const auto aligned = diffHunks(a, words(1500, u"b"_s));
    ASSERT_TRUE(aligned);
    EXPECT_EQ(*aligned, Hunks({Hunk{{0, 1500}, {0, 1500}}}));
}

TEST(DiffHunks, InsertionsAndDeletions)
{
    // An insertion has an empty old range at the place where it happens, {1, 1} for x. A deletion
    // has an empty new range, {3, 3} for c.
    EXPECT_EQ(diffHunks({u"a"_s, u"b"_s, u"c"_s}, {u"a"_s, u"x"_s, u"b"_s}),
              Hunks({Hunk{{1, 1}, {1, 2}}, Hunk{{2, 3}, {3, 3}}}));
}

TEST(EditAlignment, ConfusableTailIsSplitOutsideJapanese)
{
    const Aligned chinese = align(u"他跑的快"_s, u"他跑得快"_s);
    EXPECT_EQ(chinese.hunks, Hunks({Hunk{{2, 3}, {2, 3}}}));
    // 做的 and 作得 differ in two neighbouring tokens, which the raw diff reports as one hunk. The
    // split sets 的→得 apart, so 做→作 can be looked at alone.
    const Aligned pair = align(u"我做的好"_s, u"我作得好"_s);
    EXPECT_EQ(pair.hunks, Hunks({Hunk{{1, 2}, {1, 2}}, Hunk{{2, 3}, {2, 3}}}));
    // これは fills tokens 0 to 2. In a Japanese clause the hunk {3, 5} stays whole.
    const Aligned japanese = align(u"これは做的です"_s, u"これは作得です"_s);
    EXPECT_EQ(japanese.hunks, Hunks({Hunk{{3, 5}, {3, 5}}}));
}

TEST(EditAlignment, RemovedSpaceInAKoreanNameBecomesOneGroup)
{
    // Hangul is cut into syllables, so both texts have the same tokens and the diff finds nothing.
    // The group comes from the lost space alone.
    const Aligned name = align(u"김 민준 씨가 왔다"_s, u"김민준 씨가 왔다"_s);
    ASSERT_EQ(name.alignment.groups.size(), 1);
    EXPECT_EQ(name.alignment.groups[0].term, u"김민준");
    EXPECT_EQ(name.alignment.groups[0].from, u"김 민준");
    EXPECT_EQ(name.alignment.joinCount, 1);

    // 을 is a particle that belongs to the noun before it, so closing this gap is grammar and not a
    // name.
    const Aligned particle = align(u"책 을 읽었다"_s, u"책을 읽었다"_s);
    EXPECT_TRUE(particle.alignment.groups.isEmpty());
    EXPECT_EQ(particle.alignment.joinCount, 0);
}

TEST(EditAlignment, CorrectedKatakanaNameIsWidenedToTheWord)
{
    // One character changes, ス to ト, but the term has to be the full katakana run.
    const Aligned aligned = align(u"昨日スミスさんに会った"_s, u"昨日スミトさんに会った"_s);
    ASSERT_EQ(aligned.alignment.groups.size(), 1);
    EXPECT_EQ(aligned.alignment.groups[0].term, u"スミト");
    EXPECT_EQ(aligned.alignment.groups[0].from, u"スミス");
}

TEST(EditAlignment, ParticleSwapIsExplainedWithoutAGroup)
{
    const Aligned aligned = align(u"東京へ行きます"_s, u"東京に行きます"_s);
    EXPECT_TRUE(aligned.alignment.groups.isEmpty());
    // 0 is the index of the only hunk; the changed token itself is at index 2.
    EXPECT_TRUE(aligned.alignment.explained.contains(0));
}

TEST(EditAlignment, LongTermsAndNumbersAreDropped)
{
    const Aligned number = align(u"電話はいちにさんよんです"_s, u"電話は1234です"_s);
    EXPECT_TRUE(number.alignment.groups.isEmpty());
}

} // namespace
