#include "learning/RuleEvaluator.h"

#include "learning/CharacterClasses.h"
#include "learning/ChineseRule.h"
#include "learning/ClauseMarks.h"
#include "learning/CorrectionTables.h"
#include "learning/EditAlignment.h"
#include "learning/LatinRule.h"
#include "learning/ModelPairs.h"
#include "learning/RuleText.h"
#include "learning/SecretText.h"
#include "learning/Tokenizer.h"
#include "learning/WordForms.h"

#include <algorithm>

namespace quillon::CorrectionRules {
namespace {

constexpr int maxOldWords = 4;
constexpr int maxOldOtherTokens = 6;
constexpr int maxTermCharacters = 40;
constexpr int maxReplacementHunks = 6;
constexpr int maxSureTerms = 3;
constexpr int smallEditTokens = 5;

struct Candidate
{
    int hunk = -1;
    IndexRange ra;
    IndexRange rb;
    Verdict verdict;
    int order = 0;
};

IndexRange trimmedOfPunct(const Tokens& tokens, IndexRange range)
{
    while (range.lo < range.hi && tokens[range.lo].isPunct())
        ++range.lo;
    while (range.hi > range.lo && tokens[range.hi - 1].isPunct())
        --range.hi;
    return range;
}

bool holdsPunct(const Tokens& tokens, IndexRange range)
{
    for (int i = range.lo; i < range.hi; ++i) {
        if (tokens[i].isPunct())
            return true;
    }
    return false;
}

// Cuts a mixed new range down to its words when they lead or trail it; nothing otherwise.
std::optional<IndexRange> wordRun(const Tokens& tokens, IndexRange range)
{
    int leading = range.lo;
    while (leading < range.hi && tokens[leading].isWord())
        ++leading;
    int trailing = range.hi;
    while (trailing > range.lo && tokens[trailing - 1].isWord())
        --trailing;
    int words = 0;
    for (int i = range.lo; i < range.hi; ++i)
        words += tokens[i].isWord() ? 1 : 0;
    if (leading - range.lo == words)
        return IndexRange{range.lo, leading};
    if (range.hi - trailing == words)
        return IndexRange{trailing, range.hi};
    return std::nullopt;
}

bool hanWithoutOtherScalars(const Token& token)
{
    return token.isHan() && !hasNonHan(token.text);
}

class Evaluator
{
public:
    Evaluator(const QString& before, const QString& after, const QStringList& chunks)
        : before(before)
        , after(after)
        , chunks(chunks)
        , cache(after)
    {
    }

    Evaluation run()
    {
        if (before == after)
            return {};
        a = tokenize(before);
        b = tokenize(after);
        if (a.isEmpty() || b.isEmpty())
            return {};
        marks = clauseMarks(a, before, chunks);
        spoken = int(std::count(marks.inChunk.begin(), marks.inChunk.end(), true));
        if (spoken == 0)
            return {};
        const auto raw = diffHunks(tokenTexts(a), tokenTexts(b));
        if (!raw)
            return {};
        hunks = splitConfusableTail(*raw, a, b, marks.japanese);
        alignment = kanaGroups(a, b, hunks, before, after, marks);
        if (!measureChanges())
            return {};
        judgeReplacements();
        hunkOf = hunkOfToken(int(b.size()), hunks);
        collectCandidateHunks();
        applyChineseSpanTest();
        applyChineseBoundaryTest();
        return collect();
    }

private:
    int spokenIn(IndexRange range) const
    {
        int count = 0;
        for (int i = range.lo; i < range.hi; ++i)
            count += marks.inChunk.value(i) ? 1 : 0;
        return count;
    }

    int changeSize(int n, int spokenCount) const
    {
        const Hunk& hunk = hunks[n];
        const bool kanaWord = alignment.explained.contains(n) && hunk.rb.size() == 1 &&
                              b[hunk.rb.lo].isWord() && !hunk.ra.isEmpty() &&
                              hunk.ra.hi <= a.size() &&
                              isKanaRun(hunk.ra.lo, hunk.ra.hi, a, hunk.ra.lo);
        if (!kanaWord)
            return spokenCount;
        const int clause = marks.clauseIds[hunk.ra.lo];
        if (clause < 0)
            return 1;
        return clauseHasNoOtherWords(0, int(a.size()), hunk.ra.lo, hunk.ra.hi, marks.clauseIds,
                                     clause, a)
                   ? spokenCount
                   : 1;
    }

    bool isEastAsian(const Hunk& hunk) const
    {
        for (int i = hunk.ra.lo; i < hunk.ra.hi; ++i) {
            if (hasHangul(a[i].text))
                return true;
        }
        for (int i = hunk.rb.lo; i < hunk.rb.hi; ++i) {
            if (hasHangul(b[i].text))
                return true;
        }
        return hunk.ra.lo < a.size() && marks.japanese.value(hunk.ra.lo);
    }

    // Counts the changes and applies the size limits; false when the edit is a rewrite.
    bool measureChanges()
    {
        int c = alignment.joinCount;
        int d = 0;
        for (int n = 0; n < hunks.size(); ++n) {
            const Hunk& hunk = hunks[n];
            const int s = spokenIn(hunk.ra);
            const int m = changeSize(n, s);
            c += m;
            const bool explained = alignment.explained.contains(n);
            if (!(explained && isEastAsian(hunk)))
                d += m;
            if (!hunk.ra.isEmpty() && !hunk.rb.isEmpty() && !explained && s == hunk.ra.size())
                replacements.append(n);
        }
        const bool small = spoken <= smallEditTokens;
        if (small ? d >= 4 : d > spoken / 2)
            return false;
        keptGroups = (small ? c <= 3 : c <= spoken / 2) ? alignment.groups : QList<KanaGroup>();
        if (replacements.size() > maxReplacementHunks)
            return false;
        if (replacements.size() + keptGroups.size() > maxReplacementHunks)
            keptGroups.clear();
        return true;
    }

    void judgeReplacements()
    {
        for (int n : replacements) {
            const Hunk& hunk = hunks[n];
            if (auto verdict = judgeHunk(a, hunk.ra, b, hunk.rb, before, after, cache))
                candidates.append({n, hunk.ra, hunk.rb, *verdict, int(candidates.size())});
        }
    }

    void collectCandidateHunks()
    {
        for (const Candidate& candidate : candidates)
            candidateHunks.insert(candidate.hunk);
        for (const KanaGroup& group : keptGroups) {
            for (int n = 0; n < hunks.size(); ++n) {
                if (hunks[n].rb.overlaps(group.rb))
                    candidateHunks.insert(n);
            }
        }
    }

    void applyChineseSpanTest()
    {
        for (Candidate& candidate : candidates) {
            Verdict& verdict = candidate.verdict;
            if (!verdict.sure || hasNonHan(verdict.term))
                continue;
            const auto located = locatePhrase(verdict.term, b, candidate.rb);
            if (located && candidate.rb.size() >= located->size() &&
                neighbourChange(b, *located, hunkOf, candidate.hunk, candidateHunks)) {
                verdict.sure = false;
                verdict.modelOnly = true;
            }
        }
    }

    bool gluedToNextChange(const IndexRange& located) const
    {
        const int j = located.hi;
        if (j + 1 >= b.size() || hunkOf.value(j) || !hunkOf.value(j + 1))
            return false;
        if (!hanWithoutOtherScalars(b[j]) || !hanWithoutOtherScalars(b[j + 1]))
            return false;
        if (chineseFunctionCharacters().contains(characters(b[j + 1].text).value(0)))
            return false;
        if (b[j].range.start != b[located.hi - 1].range.end ||
            b[j + 1].range.start != b[j].range.end)
            return false;
        const int startJ = b[j].range.start;
        const int startNext = b[j + 1].range.start;
        const QList<TextRange> words = chineseWordRanges(after, lineRange({startJ, startJ}, after));
        return std::any_of(words.begin(), words.end(), [&](const TextRange& word) {
            return word.contains(startJ) && word.contains(startNext);
        });
    }

    void applyChineseBoundaryTest()
    {
        for (Candidate& candidate : candidates) {
            Verdict& verdict = candidate.verdict;
            if (!verdict.sure || verdict.term.isEmpty() || hasNonHan(verdict.term))
                continue;
            if (chineseSurnames().contains(characters(verdict.term).front()))
                continue;
            const auto located = locatePhrase(verdict.term, b, candidate.rb);
            if (located && gluedToNextChange(*located)) {
                verdict.sure = false;
                verdict.modelOnly = true;
            }
        }
    }

    Evaluation collect()
    {
        struct Entry
        {
            int oldStart;
            int order;
            Verdict verdict;
        };
        QList<Entry> entries;
        for (const Candidate& candidate : candidates)
            entries.append({candidate.ra.lo, candidate.order, candidate.verdict});
        int order = int(candidates.size());
        for (const KanaGroup& group : keptGroups)
            entries.append({group.ra.lo, order++,
                            Verdict{.term = group.term, .from = group.from, .modelOnly = true}});
        std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
            return x.oldStart != y.oldStart ? x.oldStart < y.oldStart : x.order < y.order;
        });

        Evaluation evaluation;
        QSet<QString> seen;
        for (const Entry& entry : entries) {
            const Verdict& verdict = entry.verdict;
            const QString key = lowercased(verdict.term);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            if (verdict.sure)
                evaluation.sure.append(verdict.term);
            else
                evaluation.pairs.append({verdict.from, verdict.term});
            if (verdict.modelOnly)
                evaluation.modelOnly.insert(verdict.term);
            if (verdict.pairKeyed)
                evaluation.pairKeyed.insert(verdict.term);
            if (verdict.noModel)
                evaluation.noModel.insert(verdict.term);
            evaluation.from.insert(verdict.term, verdict.from);
        }
        evaluation.sure = evaluation.sure.mid(0, maxSureTerms);
        return evaluation;
    }

    const QString& before;
    const QString& after;
    const QStringList& chunks;
    LineCache cache;
    Tokens a;
    Tokens b;
    ClauseMarks marks;
    int spoken = 0;
    Hunks hunks;
    Alignment alignment;
    QList<int> replacements;
    QList<KanaGroup> keptGroups;
    QList<Candidate> candidates;
    QList<std::optional<int>> hunkOf;
    QSet<int> candidateHunks;
};

} // namespace

Evaluation evaluate(const QString& before, const QString& after, const QStringList& chunks)
{
    return Evaluator(before, after, chunks).run();
}

std::optional<Verdict> judgeHunk(const Tokens& oldTokens, IndexRange oldRange,
                                 const Tokens& newTokens, IndexRange newRange,
                                 const QString& before, const QString& after, LineCache& cache)
{
    oldRange = trimmedOfPunct(oldTokens, oldRange);
    newRange = trimmedOfPunct(newTokens, newRange);
    if (oldRange.isEmpty() || newRange.isEmpty())
        return std::nullopt;
    if (holdsPunct(oldTokens, oldRange) || holdsPunct(newTokens, newRange))
        return std::nullopt;

    int oldWords = 0;
    for (int i = oldRange.lo; i < oldRange.hi; ++i)
        oldWords += oldTokens[i].isWord() ? 1 : 0;
    if (oldWords > maxOldWords || oldRange.size() - oldWords > maxOldOtherTokens)
        return std::nullopt;

    int newWords = 0;
    for (int i = newRange.lo; i < newRange.hi; ++i)
        newWords += newTokens[i].isWord() ? 1 : 0;
    if (newWords > 0 && newWords < newRange.size()) {
        const auto run = oldWords == oldRange.size() ? wordRun(newTokens, newRange) : std::nullopt;
        if (!run)
            return std::nullopt;
        newRange = *run;
    }

    Tokens oldSide = oldTokens.mid(oldRange.lo, oldRange.size());
    Tokens newSide = newTokens.mid(newRange.lo, newRange.size());
    const bool strippedOld = stripPossessive(oldSide, before);
    const bool strippedNew = stripPossessive(newSide, after);
    if (strippedOld || strippedNew) {
        const QStringList oldTexts = tokenTexts(oldSide);
        const QStringList newTexts = tokenTexts(newSide);
        if (oldTexts == newTexts || containsWords(oldTexts, newTexts))
            return std::nullopt;
    }

    const QString oldSpelling = tokenTexts(oldSide).join(u' ');
    const int start = newSide.front().range.start;
    const QString newText = after.mid(start, newSide.back().range.end - start);
    if (characterCount(newText) > maxTermCharacters || hasLineBreak(newText) ||
        looksLikeSecret(newText))
        return std::nullopt;

    if (newSide.front().isHan())
        return judgeChinese(oldSide, newSide, oldSpelling, after, before, cache);
    return judgeLatin(oldSide, newSide, newText, oldSpelling, newTokens, newRange.lo, after);
}

} // namespace quillon::CorrectionRules
