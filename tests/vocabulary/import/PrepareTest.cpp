// Preparing candidates against the vocabulary, the suggestion test, room and merge.
#include "tests/vocabulary/import/TestPrinting.h"
#include "vocabulary/import/MemoryVocabularyTarget.h"
#include "vocabulary/import/VocabImportPrepare.h"

#include <gtest/gtest.h>

using namespace quillon::VocabImport;

namespace {

// Leaves the original of each entry unset; tests that need a term with its original append an
// Entry by hand.
QList<Entry> terms(const QStringList& texts)
{
    QList<Entry> entries;
    for (const QString& text : texts)
        entries.append(Entry{text, std::nullopt});
    return entries;
}

// Keeps the order of the candidates, so a comparison with its result checks order as well as
// content.
QStringList candidateTerms(const Prepared& prepared)
{
    QStringList result;
    for (const Candidate& candidate : prepared.candidates)
        result.append(candidate.term);
    return result;
}

// Counts from 0, so numbered("new", 7) runs from new0 to new6. Two calls with the same prefix give
// equal texts, which the merge test uses to build overlapping lists.
QStringList numbered(const QString& prefix, int count)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result.append(prefix + QString::number(i));
    return result;
}

} // namespace

TEST(ImportPrepare, DuplicatesAndTheVocabulary)
{
    // The first spelling wins: "foo" and "FOO" fold into "Foo".
    const Prepared fresh = prepare(terms({"Foo", "foo", "FOO"}), 0, {}, std::nullopt);
    EXPECT_EQ(candidateTerms(fresh), QStringList{"Foo"});
    // The three spellings count once as already known, while the total counts them before folding:
    // 3 entries + 2 snippets = 5.
    const Prepared known = prepare(terms({"Foo", "foo", "FOO"}), 2, {"fOO"}, std::nullopt);
    EXPECT_TRUE(known.candidates.isEmpty());
    EXPECT_EQ(known.already, 1);
    EXPECT_EQ(known.snippets, 2);
    EXPECT_EQ(known.total, 5);
    // Canonically equivalent texts are one term.
    const Prepared composed = prepare(
        terms({QStringLiteral("Caf\u00E9"), QStringLiteral("cafe\u0301")}), 0, {}, std::nullopt);
    EXPECT_EQ(composed.candidates.size(), 1);
}

TEST(ImportPrepare, TheSourceNameIsDropped)
{
    // The name differs from the entry in case, so the match must ignore case. The second call
    // passes no name and keeps the entry, which ties the removal to that argument.
    const QList<Entry> entries = terms({"wispr flow", "Kafka"});
    EXPECT_EQ(candidateTerms(prepare(entries, 0, {}, QStringLiteral("Wispr Flow"))),
              QStringList{"Kafka"});
    EXPECT_EQ(candidateTerms(prepare(entries, 0, {}, std::nullopt)),
              (QStringList{"wispr flow", "Kafka"}));
}

TEST(ImportPrepare, LengthsCleaningAndOriginals)
{
    // 60 characters is the longest term kept; 61 is already too long.
    const QString sixty(60, u'a');
    const QString sixtyOne(61, u'b');
    // The over-long text appears twice and is counted twice, so tooLong counts entries rather than
    // distinct terms. The text of invisible characters and a tab cleans to nothing and vanishes
    // without entering that count.
    QList<Entry> entries = terms({sixtyOne, sixtyOne, sixty, QStringLiteral("\u200B\t\uFEFF"),
                                  QStringLiteral("two\nlines\r\n\tend")});
    // An original that differs from its term just in case says nothing new and is dropped.
    entries.append(Entry{"API", "api"});
    // This original is blank once cleaned, so the candidate has none.
    entries.append(Entry{"Kafka", "\u200B "});
    entries.append(Entry{"GitHub", " git\thub "});
    // A duplicate of "GitHub" in another case; the earlier entry keeps its own original, and
    // "other" is lost.
    entries.append(Entry{"github", "other"});
    const Prepared prepared = prepare(entries, 0, {}, std::nullopt);
    EXPECT_EQ(prepared.tooLong, 2);
    ASSERT_EQ(prepared.candidates.size(), 5);
    EXPECT_EQ(prepared.candidates[0].term, sixty);
    EXPECT_EQ(prepared.candidates[1].term, QStringLiteral("two lines end"));
    // Ids follow the kept candidates, not the input: "API" is the sixth entry but gets id 2.
    EXPECT_EQ(prepared.candidates[2], (Candidate{2, "API", std::nullopt, true}));
    EXPECT_EQ(prepared.candidates[3], (Candidate{3, "Kafka", std::nullopt, true}));
    EXPECT_EQ(prepared.candidates[4], (Candidate{4, "GitHub", QStringLiteral("git hub"), true}));
}

TEST(ImportPrepare, TheCandidateCap)
{
    // 1005 terms exceed the cap of 1000 by 5, which are reported in more. The total still covers
    // everything: 1005 + 3 snippets = 1008.
    const Prepared prepared = prepare(terms(numbered("term", 1005)), 3, {}, std::nullopt);
    EXPECT_EQ(prepared.candidates.size(), 1000);
    EXPECT_EQ(prepared.candidates.last().id, 999);
    EXPECT_EQ(prepared.more, 5);
    EXPECT_EQ(prepared.total, 1008);
}

TEST(ImportPrepare, Suggested)
{
    struct Case
    {
        QString term;
        bool suggested;
    };
    // Neighbouring rows pin the limits from both sides: four words against five, 40 letters
    // against 41, and 12 CJK characters against 13. The full-width question mark and colon stand
    // in texts far below those limits, so the punctuation alone rejects them.
    const std::vector<Case> cases{
        {"Kubernetes", true},
        {"Thank you.", false},
        {"red, green", false},
        {"one two three four", true},
        {"one two three four five", false},
        {QString(40, u'x'), true},
        {QString(41, u'x'), false},
        {QString(12, QChar(0x4E2D)), true},
        {QString(13, QChar(0x4E2D)), false},
        {QString(12, QChar(0xD55C)), true},
        {QStringLiteral("真的吗？"), false},
        {QStringLiteral("名前：値"), false},
        {QStringLiteral("ひらがなカタカナ"), true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSuggested(c.term), c.suggested) << c.term.toStdString();
    // Han, Hangul and kana are kept in their order; the Latin letters between them are skipped.
    EXPECT_EQ(cjkScalars(QStringLiteral("a中b한cの")), QStringLiteral("中한の"));
}

TEST(ImportMerge, RoomInANearlyFullVocabulary)
{
    // 300 terms, of which 5 are also in the learned list. Those take no room, so 300 - 295 = 5
    // places are left.
    MemoryVocabularyTarget vocabulary(
        VocabularyLists{numbered("manual", 295) + numbered("learned", 5), numbered("learned", 5)});
    // room() and merge() take no vocabulary argument; they work on this one while the scoped
    // object lives, so it must stay in scope for the whole test.
    const ScopedVocabularyTarget scoped(vocabulary);
    EXPECT_EQ(room(), 5);
    const QStringList seven = numbered("new", 7);
    EXPECT_EQ(merge(seven), 5);
    ASSERT_EQ(vocabulary.addCalls().size(), 1);
    EXPECT_EQ(vocabulary.addCalls().first(), seven.mid(0, 5));
    EXPECT_EQ(room(), 0);
    // With no room left, merge returns before touching the vocabulary, so the number of add calls
    // stays at 1.
    EXPECT_EQ(merge({"another"}), 0);
    EXPECT_EQ(vocabulary.addCalls().size(), 1);
}

TEST(ImportMerge, PresentTermsAndCase)
{
    MemoryVocabularyTarget vocabulary(VocabularyLists{{"Kafka"}, {}});
    const ScopedVocabularyTarget scoped(vocabulary);
    // "KAFKA" is present in another case, the blank is skipped, and "github" repeats a term of the
    // same batch. The 70 letters are cut to 60 and added, unlike in prepare, which drops an
    // over-long term.
    EXPECT_EQ(merge({"KAFKA", " ", "GitHub", "github", QString(70, u'z')}), 2);
    EXPECT_EQ(vocabulary.lists().terms, (QStringList{"Kafka", "GitHub", QString(60, u'z')}));
    EXPECT_EQ(merge({"kafka"}), 0);
    EXPECT_EQ(vocabulary.addCalls().size(), 1);
}

TEST(ImportMerge, LearnedTermsDoNotTakeRoom)
{
    // One of the three terms is not learned, so 300 - 1 = 299.
    MemoryVocabularyTarget vocabulary(VocabularyLists{{"a", "b", "c"}, {"b", "c"}});
    const ScopedVocabularyTarget scoped(vocabulary);
    EXPECT_EQ(room(), 299);
}
