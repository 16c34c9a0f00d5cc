/*
 * Compares a text before and after an edit and sorts the replaced wording into sure terms and
 * unsure old/new pairs. evaluate() builds one Evaluator, whose run() tokenizes both texts, diffs
 * them into hunks, gives up on edits that change too much and judges the replacements left through
 * judgeHunk(). The steps share member state and depend on their order: measureChanges() fills the
 * replacement and kana group lists, and the two Chinese tests read the hunk lookup and candidate
 * set built just before them. Those tests only ever demote a sure verdict to a model-only pair.
 * collect() then sorts, drops duplicates and caps the sure terms.
 */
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

constexpr int kMaxOldWords = 4;
constexpr int kMaxOldOtherTokens = 6;
constexpr int kMaxTermCharacters = 40;
constexpr int kMaxReplacementHunks = 6;
constexpr int kMaxSureTerms = 3;
constexpr int kSmallEditTokens = 5;

// A verdict tied to its hunk. `ra` and `rb` are the hunk's full ranges, not the trimmed ones
// judgeHunk() works with, and `order` is the position in m_candidates, which breaks ties when
// sorting.
struct Candidate
{
    int hunk = -1;
    IndexRange ra;
    IndexRange rb;
    Verdict verdict;
    int order = 0;
};

// A range of nothing but punctuation comes back empty, so callers must check for that before
// reading its first token.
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
    // For word, word, other the leading run and the word total are both 2, so the first two tokens
    // are returned; for word, other, word neither run reaches the total and there is no result. A
    // range without words would give an empty run, so the caller first makes sure there is one.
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

// run() appends to the member lists and never resets them, so one object serves one evaluation.
class Evaluator
{
public:
    Evaluator(const QString& before, const QString& after, const QStringList& chunks)
        : m_before(before)
        , m_after(after)
        , m_chunks(chunks)
        , m_cache(after)
    {
    }

    Evaluation run()
    {
        if (m_before == m_after)
            return {};
        m_a = tokenize(m_before);
        m_b = tokenize(m_after);
        if (m_a.isEmpty() || m_b.isEmpty())
            return {};
        // Only old tokens marked as inside a chunk count as spoken. Their number is the yardstick
        // for the size limits, so without any the evaluation stays empty.
        m_marks = clauseMarks(m_a, m_before, m_chunks);
        m_spoken = int(std::count(m_marks.inChunk.begin(), m_marks.inChunk.end(), true));
        if (m_spoken == 0)
            return {};
        const auto raw = diffHunks(tokenTexts(m_a), tokenTexts(m_b));
        if (!raw)
            return {};
        // The tail split has to come first: kana groups, candidates and the hunk lookup all refer
        // to hunks by number, and a later split would shift those numbers.
        m_hunks = splitConfusableTail(*raw, m_a, m_b, m_marks.japanese);
        m_alignment = kanaGroups(m_a, m_b, m_hunks, m_before, m_after, m_marks);
        if (!measureChanges())
            return {};
        judgeReplacements();
        m_hunkOf = hunkOfToken(int(m_b.size()), m_hunks);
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
            count += m_marks.inChunk.value(i) ? 1 : 0;
        return count;
    }

    // Cost of hunk `n` for the size limits. Normally it is the spoken token count, but an
    // explained kana run replaced by one word costs 1, so five kana tokens turned into one word do
    // not weigh as five changes. The full count applies again when clauseHasNoOtherWords() holds
    // for the run's clause.
    int changeSize(int n, int spokenCount) const
    {
        const Hunk& hunk = m_hunks[n];
        const bool kanaWord = m_alignment.explained.contains(n) && hunk.rb.size() == 1 &&
                              m_b[hunk.rb.lo].isWord() && !hunk.ra.isEmpty() &&
                              hunk.ra.hi <= m_a.size() &&
                              isKanaRun(hunk.ra.lo, hunk.ra.hi, m_a, hunk.ra.lo);
        if (!kanaWord)
            return spokenCount;
        const int clause = m_marks.clauseIds[hunk.ra.lo];
        if (clause < 0)
            return 1;
        return clauseHasNoOtherWords(0, int(m_a.size()), hunk.ra.lo, hunk.ra.hi, m_marks.clauseIds,
                                     clause, m_a)
                   ? spokenCount
                   : 1;
    }

    bool isEastAsian(const Hunk& hunk) const
    {
        for (int i = hunk.ra.lo; i < hunk.ra.hi; ++i) {
            if (hasHangul(m_a[i].text))
                return true;
        }
        for (int i = hunk.rb.lo; i < hunk.rb.hi; ++i) {
            if (hasHangul(m_b[i].text))
                return true;
        }
        // An insertion at the very end has `ra.lo` equal to the token count, hence the bound
        // check.
        return hunk.ra.lo < m_a.size() && m_marks.japanese.value(hunk.ra.lo);
    }

    // Counts the changes and applies the size limits; false when the edit is a rewrite.
    bool measureChanges()
    {
        // `c` counts every change and the joins, while `d` leaves out explained East Asian hunks.
        // An edit can therefore pass the rewrite limit on `d` and still lose its kana groups on
        // `c`.
        int c = m_alignment.joinCount;
        int d = 0;
        for (int n = 0; n < m_hunks.size(); ++n) {
            const Hunk& hunk = m_hunks[n];
            const int s = spokenIn(hunk.ra);
            const int m = changeSize(n, s);
            c += m;
            const bool explained = m_alignment.explained.contains(n);
            if (!(explained && isEastAsian(hunk)))
                d += m;
            // A replacement needs tokens on both sides, no kana explanation and every old token
            // inside a chunk; one unspoken token rules the hunk out.
            if (!hunk.ra.isEmpty() && !hunk.rb.isEmpty() && !explained && s == hunk.ra.size())
                m_replacements.append(n);
        }
        // Up to five spoken tokens allow three changes; longer texts allow half, rounded down.
        // With 9 spoken tokens the limit is 4, so a `d` of 5 is a rewrite.
        const bool small = m_spoken <= kSmallEditTokens;
        if (small ? d >= 4 : d > m_spoken / 2)
            return false;
        m_keptGroups =
            (small ? c <= 3 : c <= m_spoken / 2) ? m_alignment.groups : QList<KanaGroup>();
        if (m_replacements.size() > kMaxReplacementHunks)
            return false;
        // Replacements take precedence: 4 of them plus 3 kana groups make 7, so all the groups go
        // and the 4 replacements stay.
        if (m_replacements.size() + m_keptGroups.size() > kMaxReplacementHunks)
            m_keptGroups.clear();
        return true;
    }

    void judgeReplacements()
    {
        for (int n : m_replacements) {
            const Hunk& hunk = m_hunks[n];
            if (auto verdict = judgeHunk(m_a, hunk.ra, m_b, hunk.rb, m_before, m_after, m_cache))
                m_candidates.append({n, hunk.ra, hunk.rb, *verdict, int(m_candidates.size())});
        }
    }

    void collectCandidateHunks()
    {
        for (const Candidate& candidate : m_candidates)
            m_candidateHunks.insert(candidate.hunk);
        // A kana group can overlap several hunks, and each of them has to be in the set that the
        // span test hands to neighbourChange().
        for (const KanaGroup& group : m_keptGroups) {
            for (int n = 0; n < m_hunks.size(); ++n) {
                if (m_hunks[n].rb.overlaps(group.rb))
                    m_candidateHunks.insert(n);
            }
        }
    }

    // Demotes a sure, purely Han term when its hunk is at least as long as the term and
    // neighbourChange() holds for its place. Clearing `sure` makes collect() file it as a pair
    // instead.
    void applyChineseSpanTest()
    {
        for (Candidate& candidate : m_candidates) {
            Verdict& verdict = candidate.verdict;
            if (!verdict.sure || hasNonHan(verdict.term))
                continue;
            const auto located = locatePhrase(verdict.term, m_b, candidate.rb);
            if (located && candidate.rb.size() >= located->size() &&
                neighbourChange(m_b, *located, m_hunkOf, candidate.hunk, m_candidateHunks)) {
                verdict.sure = false;
                verdict.modelOnly = true;
            }
        }
    }

    // True when the term is followed by one unchanged Han token and then a changed one, all
    // touching, and word segmentation puts those two into one word. For a term whose range ends at
    // `hi` 5, token 5 must be unchanged and token 6 changed.
    bool gluedToNextChange(const IndexRange& located) const
    {
        const int j = located.hi;
        // The lookup holds optionals, so this asks whether a token lies in a hunk at all; hunk
        // number 0 counts as changed too.
        if (j + 1 >= m_b.size() || m_hunkOf.value(j) || !m_hunkOf.value(j + 1))
            return false;
        if (!hanWithoutOtherScalars(m_b[j]) || !hanWithoutOtherScalars(m_b[j + 1]))
            return false;
        if (chineseFunctionCharacters().contains(characters(m_b[j + 1].text).value(0)))
            return false;
        if (m_b[j].range.start != m_b[located.hi - 1].range.end ||
            m_b[j + 1].range.start != m_b[j].range.end)
            return false;
        const int startJ = m_b[j].range.start;
        const int startNext = m_b[j + 1].range.start;
        const QList<TextRange> words =
            chineseWordRanges(m_after, lineRange({startJ, startJ}, m_after));
        return std::any_of(words.begin(), words.end(), [&](const TextRange& word) {
            return word.contains(startJ) && word.contains(startNext);
        });
    }

    void applyChineseBoundaryTest()
    {
        for (Candidate& candidate : m_candidates) {
            Verdict& verdict = candidate.verdict;
            if (!verdict.sure || verdict.term.isEmpty() || hasNonHan(verdict.term))
                continue;
            // A term that starts with a surname character stays sure whatever follows it. The
            // emptiness check above has to come first because front() needs a character.
            if (chineseSurnames().contains(characters(verdict.term).front()))
                continue;
            const auto located = locatePhrase(verdict.term, m_b, candidate.rb);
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
        for (const Candidate& candidate : m_candidates)
            entries.append({candidate.ra.lo, candidate.order, candidate.verdict});
        // Kana groups are numbered after the candidates, so at the same old position a judged
        // candidate sorts first and wins the duplicate check below.
        int order = int(m_candidates.size());
        for (const KanaGroup& group : m_keptGroups)
            entries.append({group.ra.lo, order++,
                            Verdict{.term = group.term, .from = group.from, .modelOnly = true}});
        std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
            return x.oldStart != y.oldStart ? x.oldStart < y.oldStart : x.order < y.order;
        });

        Evaluation evaluation;
        QSet<QString> seen;
        for (const Entry& entry : entries) {
            const Verdict& verdict = entry.verdict;
            // The first entry in old-text order wins; a later term differing only in case is
            // dropped together with its flags.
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
        // Cutting after the sort keeps the three sure terms that come earliest in the old text.
        evaluation.sure = evaluation.sure.mid(0, kMaxSureTerms);
        return evaluation;
    }

    // References to the caller's strings, so an Evaluator must not outlive them; the temporary in
    // evaluate() does not.
    const QString& m_before;
    const QString& m_after;
    const QStringList& m_chunks;
    LineCache m_cache;
    Tokens m_a;
    Tokens m_b;
    ClauseMarks m_marks;
    int m_spoken = 0;
    Hunks m_hunks;
    Alignment m_alignment;
    QList<int> m_replacements;
    QList<KanaGroup> m_keptGroups;
    QList<Candidate> m_candidates;
    QList<std::optional<int>> m_hunkOf;
    QSet<int> m_candidateHunks;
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
    // Punctuation at the edges is ignored, but any left inside either side ends the judgement, so
    // a term never spans it.
    oldRange = trimmedOfPunct(oldTokens, oldRange);
    newRange = trimmedOfPunct(newTokens, newRange);
    if (oldRange.isEmpty() || newRange.isEmpty())
        return std::nullopt;
    if (holdsPunct(oldTokens, oldRange) || holdsPunct(newTokens, newRange))
        return std::nullopt;

    int oldWords = 0;
    for (int i = oldRange.lo; i < oldRange.hi; ++i)
        oldWords += oldTokens[i].isWord() ? 1 : 0;
    if (oldWords > kMaxOldWords || oldRange.size() - oldWords > kMaxOldOtherTokens)
        return std::nullopt;

    int newWords = 0;
    for (int i = newRange.lo; i < newRange.hi; ++i)
        newWords += newTokens[i].isWord() ? 1 : 0;
    // A new side that mixes words with other tokens is accepted only against an all-word old side,
    // and is cut to its word run. From here on it is all words or has none.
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
    // Once a possessive ending is off, the new words may equal the old ones or already be
    // contained in them; the hunk then offers no new term.
    if (strippedOld || strippedNew) {
        const QStringList oldTexts = tokenTexts(oldSide);
        const QStringList newTexts = tokenTexts(newSide);
        if (oldTexts == newTexts || containsWords(oldTexts, newTexts))
            return std::nullopt;
    }

    const QString oldSpelling = tokenTexts(oldSide).join(u' ');
    // Cutting the new text out of `after` keeps its real spacing, whereas the old spelling is
    // rebuilt with single spaces between tokens.
    const int start = newSide.front().range.start;
    const QString newText = after.mid(start, newSide.back().range.end - start);
    if (characterCount(newText) > kMaxTermCharacters || hasLineBreak(newText) ||
        looksLikeSecret(newText))
        return std::nullopt;

    if (newSide.front().isHan())
        return judgeChinese(oldSide, newSide, oldSpelling, after, before, cache);
    return judgeLatin(oldSide, newSide, newText, oldSpelling, newTokens, newRange.lo, after);
}

} // namespace quillon::CorrectionRules
