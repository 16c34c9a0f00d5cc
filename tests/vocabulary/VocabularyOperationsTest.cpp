// The list operations, one table over their rules and edge cases.
#include "VocabularyFixture.h"
#include "diagnostics/vocabulary/VocabularyStoreSelfTest.h"

#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::InstalledVocabulary;
using Lists = VocabularyLists;

namespace {

// Counts from 1, so numbered("M", 299) ends with "M299", and an item appended after it stands at
// index 299. The eviction rows below rely on that index.
QStringList numbered(const QString& prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out.append(prefix + QString::number(i));
    return out;
}

TEST(VocabularyParseList, CleansTextIntoTerms)
{
    // Ten characters over the limit of 60, so the row that uses it shows the tail being cut off
    // and not the whole line being dropped.
    const QString seventy(70, u'x');
    struct Case
    {
        const char* name;
        QString text;
        QStringList expected;
    } cases[] = {
        {"trims spaces and tabs, drops empty lines and case duplicates",
         "  Alpha \t\n\nalpha\nBeta",
         {"Alpha", "Beta"}},
        {"every line break kind splits",
         QStringLiteral("a\rb\u2028c\u2029d\r\ne"),
         {"a", "b", "c", "d", "e"}},
        {"a long line keeps its first 60 characters", seventy, {QString(60, u'x')}},
        {"the cut counts characters, not UTF-16 units",
         QString(59, u'x') + "👍🏽z",
         {QString(59, u'x') + "👍🏽"}},
        {"the cut is not trimmed again", QString(59, u'x') + " y", {QString(59, u'x') + " "}},
        {"no-break spaces are trimmed too", QStringLiteral("\u00A0Term\u3000"), {"Term"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vocabulary::parseList(c.text), c.expected) << c.name;

    // 400 lines go in and 300 terms come out. The cut falls at the end: t1 to t300 stay, t301 to
    // t400 are lost.
    EXPECT_EQ(Vocabulary::parseList(numbered("t", 400).join('\n')), numbered("t", 300));
}

// One row of the table: `start` is loaded into a new store, `act` runs one operation on it, then
// both the lists left behind and the returned text are checked.
struct Case
{
    const char* name;
    // The lists are given by position: terms, learned terms, rejected words, sightings, tentative
    // terms. Lists left off at the end are empty, so {{"Alpha"}} is one manual term and nothing
    // else.
    Lists start;
    // Acts on the installed store; what it gives back is compared with `result` when set.
    std::function<QString()> act;
    // The full state afterwards, not just the list the operation is about. A row therefore also
    // fails when an operation touches a list it should have left alone.
    Lists expected;
    // Compared in every row. A row that leaves it out expects an empty text, which is what none()
    // gives back.
    QString result = {};
};

// Flattens the answer of addLearned into one line, so a row can check the accepted terms, what
// each one displaced and which sightings it used up with a single comparison. Epsilon taking the
// place of Old reads "in Epsilon | Epsilon evicted Old@299 seen no pairs ".
QString learned(const QStringList& candidates, const QStringList& protecting = {})
{
    const auto result = Vocabulary::addLearned(candidates, protecting);
    QStringList parts{"in " + result.inList.join(',')};
    for (const auto& add : result.added) {
        // An addition that evicted nothing prints as "-@0". With no pair sightings the text ends
        // in a space after "pairs", and the expected results must keep that space.
        parts.append(QStringLiteral("%1 evicted %2@%3 seen %4 pairs %5")
                         .arg(add.term, add.evicted.value_or("-"), QString::number(add.evictedAt),
                              add.wasSeen ? "yes" : "no", add.seenPairs.join(',')));
    }
    return parts.join(" | ");
}

// For rows that check only the lists. `act` has to return a QString, so a lambda around an
// operation with no answer of interest ends with this.
QString none()
{
    return {};
}

// Stands between the two words of a pair sighting, as in "delto", separator, "delta". Pairs share
// the sightings list with single words, and the separator is what tells them apart.
const QChar kSep(0x1F);

std::vector<Case> operationCases()
{
    // Exactly 300 terms, the limit, with Old at index 299. Rows that mark only Old as learned
    // leave it as the one term that may be evicted, because M1 to M299 then count as manual.
    const QStringList full = numbered("M", 299) + QStringList{"Old"};
    const QStringList fullWithEpsilon = numbered("M", 299) + QStringList{"Epsilon"};
    return {
        {"manual add to an empty vocabulary",
         {},
         [] {
             Vocabulary::addManual({"Alpha", "Beta"});
             return none();
         },
         {{"Alpha", "Beta"}}},
        {"learned add appends and marks",
         {{"Alpha", "Beta"}},
         [] { return learned({"Gamma"}); },
         {{"Alpha", "Beta", "Gamma"}, {"Gamma"}},
         "in Gamma | Gamma evicted -@0 seen no pairs "},
        {"learned term already present ignoring case counts as in the list",
         {{"Gamma"}},
         [] { return learned({"gamma"}); },
         {{"Gamma"}},
         "in gamma"},
        {"candidates longer than 60 characters or spanning lines are not learned",
         {},
         [] {
             // The first candidate is one character over the limit and is refused whole, unlike a
             // long line in parseList, which is cut to 60. " Fine " is trimmed before it is
             // stored.
             return learned({QString(61, u'x'), "two\nlines", " Fine "});
         },
         {{"Fine"}, {"Fine"}},
         "in Fine | Fine evicted -@0 seen no pairs "},
        {"manual add of a learned term makes it manual",
         {{"Alpha", "Gamma"}, {"Gamma"}},
         [] {
             // The match ignores case and keeps the stored spelling: Gamma stays as it was and
             // loses only its learned mark.
             Vocabulary::addManual({"gamma"});
             return none();
         },
         {{"Alpha", "Gamma"}}},
        {"manual add un-rejects",
         {{}, {}, {"beta", "keep"}},
         [] {
             // "Beta" clears the rejected "beta" although the case differs; the unrelated "keep"
             // has to survive.
             Vocabulary::addManual({"Beta"});
             return none();
         },
         {{"Beta"}, {}, {"keep"}}},
        {"manual add on a full list evicts learned terms from the front",
         {full, {"Old"}},
         [] {
             // Old is the only learned term, so it gives up its place. New goes to the end without
             // a learned mark, and the count stays at 300.
             Vocabulary::addManual({"New"});
             return none();
         },
         {numbered("M", 299) + QStringList{"New"}}},
        {"manual add on a full list of manual terms drops the new words",
         {numbered("M", 300)},
         [] {
             // With no learned term to evict there is no room, and the list stays as it was: a
             // manual term is not given up for another manual one.
             Vocabulary::addManual({"New"});
             return none();
         },
         {numbered("M", 300)}},
        {"deleting a learned term with edited() and no list records nothing",
         {{"Alpha"}, {"Alpha", "Gamma"}},
         [] {
             // The start state is what a deletion leaves behind: Gamma is gone from the terms but
             // still marked as learned. Without the old list the stale mark is cleared and nothing
             // is rejected.
             Vocabulary::edited();
             return none();
         },
         {{"Alpha"}, {"Alpha"}}},
        {"deleting a learned term with the old list rejects it; a manual one not",
         {{"Beta"}, {"Gamma"}},
         [] {
             // Alpha and Gamma are in the old list but no longer among the terms. Only Gamma still
             // carries the learned mark, so only Gamma is rejected, in lower case; Alpha was
             // manual and leaves no trace.
             Vocabulary::edited(QStringList{"Alpha", "Beta", "Gamma"});
             return none();
         },
         {{"Beta"}, {}, {"gamma"}}},
        {"a retyped rejected word is un-rejected",
         {{"Alpha", "Gamma"}, {}, {"gamma"}},
         [] {
             // Gamma is missing from the old list, so it counts as just typed, and that outweighs
             // the earlier rejection.
             Vocabulary::edited(QStringList{"Alpha"});
             return none();
         },
         {{"Alpha", "Gamma"}}},
        {"noteSeen lower-cases and seenBefore ignores case",
         {},
         [] {
             // Both spellings fold to "delta", and the second call must not add it again.
             Vocabulary::noteSeen("DeLta");
             Vocabulary::noteSeen("delta");
             return QString(Vocabulary::seenBefore("DELTA") ? "seen" : "unseen");
         },
         {{}, {}, {}, {"delta"}},
         "seen"},
        {"learning a term forgets its sightings and its pair sightings",
         {{}, {}, {}, {"delta", QString("delto") + kSep + "delta", "other"}},
         [] { return learned({"Delta"}); },
         {{"Delta"}, {"Delta"}, {}, {"other"}},
         QString("in Delta | Delta evicted -@0 seen yes pairs delto") + kSep + "delta"},
        {"a full list evicts the oldest learned term",
         {full, {"Old"}},
         [] { return learned({"Epsilon"}); },
         {fullWithEpsilon, {"Epsilon"}},
         "in Epsilon | Epsilon evicted Old@299 seen no pairs "},
        {"a protected term is not evicted, and nothing else can be",
         {fullWithEpsilon, {"Epsilon"}},
         [] {
             // Epsilon is the only learned term and it is protected, so Zeta finds no place. The
             // bare "in " says that nothing was accepted, and the extra check would show if Zeta
             // had slipped into the list anyway.
             QString text = learned({"Zeta"}, {"Epsilon"});
             if (Vocabulary::contains("Zeta"))
                 text.append(" has Zeta");
             return text;
         },
         {fullWithEpsilon, {"Epsilon"}},
         "in "},
        {"a term of the same call is never evicted for the next",
         {full, {"Old"}},
         [] {
             // One takes the place of Old. For Two the only learned term left is One, added by
             // this same call, so Two is dropped instead of pushing it out.
             return learned({"One", "Two"});
         },
         {numbered("M", 299) + QStringList{"One"}, {"One"}},
         "in One | One evicted Old@299 seen no pairs "},
        {"undo restores the evicted term at its index and in auto",
         {fullWithEpsilon, {"Epsilon"}},
         [] {
             // The record addLearned would have given for Epsilon displacing Old: term, evicted
             // term, its index, whether the term had been seen, its pair sightings. Undo works
             // from this record and needs no other memory of the addition.
             const Vocabulary::LearnedAdd record{"Epsilon", QString("Old"), 299, false, {}};
             return Vocabulary::removeLearned({record}).join(',');
         },
         {full, {"Old"}},
         "Epsilon"},
        {"undo leaves a term made manual, but restores sightings and the evicted term",
         {{"Alpha", "Gamma"}, {}, {}, {"x"}},
         [] {
             // Gamma has no learned mark here, so it counts as manual and stays, and the answer is
             // empty. The rest of the record is still undone: Old returns to index 0 with its
             // mark, and both sightings are appended after "x".
             const Vocabulary::LearnedAdd record{
                 "Gamma", QString("Old"), 0, true, {QString("gama") + kSep + "gamma"}};
             return Vocabulary::removeLearned({record}).join(',');
         },
         {{"Old", "Alpha", "Gamma"}, {"Old"}, {}, {"x", "gamma", QString("gama") + kSep + "gamma"}},
         ""},
        {"undo of several additions goes last to first and answers in input order",
         {{"A", "B", "C"}, {"B", "C"}},
         [] {
             // C is taken out before B, the reverse of the order of adding, so that recorded
             // indexes still fit the list when a term is put back. The answer keeps the order of
             // the records.
             return Vocabulary::removeLearned({{"B", {}, 0, false, {}}, {"C", {}, 0, false, {}}})
                 .join(',');
         },
         {{"A"}},
         "B,C"},
        {"reject appends new lower-cased words only",
         {{}, {}, {"old"}},
         [] {
             // "Old" is already there as "old" and is skipped. "New" and "new" are both appended,
             // because words of one call are not compared with each other.
             Vocabulary::reject({"Old", "New", "new"});
             return none();
         },
         {{}, {}, {"old", "new", "new"}}},
        {"terms leaves out tentative ones",
         {{"A", "B"}, {"B"}, {}, {}, {"B"}},
         [] { return Vocabulary::terms().join(','); },
         {{"A", "B"}, {"B"}, {}, {}, {"B"}},
         "A"},
        {"contains trims and ignores case",
         {{"Kubernetes"}},
         [] { return QString(Vocabulary::contains(" kubernetes\t") ? "yes" : "no"); },
         {{"Kubernetes"}},
         "yes"},
    };
}

TEST(VocabularyOperations, FollowTheirRules)
{
    for (const Case& c : operationCases()) {
        // Made anew for each row, so no lists carry over from the row before.
        InstalledVocabulary vocabulary;
        vocabulary.store->replaceForTesting(c.start);
        const QString result = c.act();
        EXPECT_EQ(vocabulary.store->lists(), c.expected)
            << c.name << "\n  got " << listsText(vocabulary.store->lists()).toStdString();
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST(VocabularyOperations, LearnedAddThenUndoIsExact)
{
    InstalledVocabulary vocabulary;
    // Built so that undo has two things to put back: Old, evicted from index 299, and the sighting
    // "epsilon", which is forgotten when Epsilon is learned.
    const Lists start{numbered("M", 299) + QStringList{"Old"}, {"Old"}, {}, {"epsilon"}};
    vocabulary.store->replaceForTesting(start);
    const auto result = Vocabulary::addLearned({"Epsilon"});
    ASSERT_EQ(result.added.size(), 1u);
    // The records go back in just as addLearned returned them. The rows above use records written
    // by hand; this checks that the two operations agree with each other.
    EXPECT_EQ(Vocabulary::removeLearned(result.added), QStringList{"Epsilon"});
    EXPECT_EQ(vocabulary.store->lists(), start);
}

TEST(VocabularyOperations, AutoLearnIsOnUnlessABooleanSaysOtherwise)
{
    InstalledVocabulary vocabulary;
    EXPECT_TRUE(Vocabulary::autoLearn());
    // Neither the text "NO" nor the integer 0 is read as false. Only a value stored as a boolean
    // can switch learning off, so a setting of another type leaves the default in force.
    vocabulary.settings->setString("vocabularyAutoLearn", "NO");
    EXPECT_TRUE(Vocabulary::autoLearn());
    vocabulary.settings->setInteger("vocabularyAutoLearn", 0);
    EXPECT_TRUE(Vocabulary::autoLearn());
    vocabulary.settings->setBool("vocabularyAutoLearn", false);
    EXPECT_FALSE(Vocabulary::autoLearn());
}

} // namespace
