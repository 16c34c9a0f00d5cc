/*
 * Decides whether a proposed term matches what changed between two spellings, strips honorifics
 * from terms and finds terms again in edited text. Positions are token indexes, not character
 * offsets, and changes come from diffHunks(). acceptsModelTerm() runs its plain checks first and
 * reaches fitsChangedSpan() through the Chinese span test. spotReplacement() expects an index into
 * the tokens of its `earlier` text, the kind of index termPosition() returns for its `after` text.
 */
#include "learning/TermPositions.h"

#include "learning/CharacterClasses.h"
#include "learning/CorrectionTables.h"
#include "learning/EditAlignment.h"
#include "learning/LanguageHelpers.h"
#include "learning/RuleText.h"
#include "learning/Tokenizer.h"
#include "learning/WordForms.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace quillon::CorrectionRules {
namespace {

// Separate from the evaluator's own limit of 40 characters.
constexpr int kMaxTermCharacters = 60;

QStringList wordsOf(const QString& text)
{
    return tokenTexts(tokenize(text));
}

bool isContiguousRun(const QStringList& pattern, const QStringList& words)
{
    for (int s = 0; s + pattern.size() <= words.size(); ++s) {
        if (words.mid(s, pattern.size()) == pattern)
            return true;
    }
    return false;
}

// Only the last word may carry an ending; the words before it must match exactly.
bool matchesAt(const QStringList& pattern, const QStringList& words, int start)
{
    if (start < 0 || start + pattern.size() > words.size())
        return false;
    for (int i = 0; i < pattern.size(); ++i) {
        const bool last = i == pattern.size() - 1;
        if (last ? !matchesWithEnding(words[start + i], pattern[i])
                 : words[start + i] != pattern[i])
            return false;
    }
    return true;
}

int whiteSpacePieces(const QString& text)
{
    return int(text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
}

// True also means that the test does not apply: when there is no diff, or when a changed token on
// either side holds a non-Han character.
bool passesChineseSpanTest(const QString& from, const QString& to, const QStringList& termWords,
                           const QStringList& toWords, const PairInfo& pair)
{
    const Tokens fromTokens = tokenize(from);
    const Tokens toTokens = tokenize(to);
    const auto hunks = diffHunks(tokenTexts(fromTokens), toWords);
    if (!hunks)
        return true;
    QList<IndexRange> changed;
    for (const Hunk& hunk : *hunks) {
        for (int i = hunk.ra.lo; i < hunk.ra.hi; ++i) {
            if (hasNonHan(fromTokens[i].text))
                return true;
        }
        for (int i = hunk.rb.lo; i < hunk.rb.hi; ++i) {
            if (hasNonHan(toTokens[i].text))
                return true;
        }
        // Pure deletions leave nothing in the new words to cover. If there are only deletions, the
        // list stays empty and fitsChangedSpan() accepts.
        if (!hunk.rb.isEmpty())
            changed.append(hunk.rb);
    }
    if (fitsChangedSpan(changed, {}, pair.breaks, termWords, toWords, pair.edges))
        return true;
    // Second attempt: changes that begin in an optional range are dropped, and in return the term
    // may not overlap any optional range.
    QList<IndexRange> kept;
    for (const IndexRange& range : changed) {
        const bool inOptional =
            std::any_of(pair.optional.begin(), pair.optional.end(),
                        [&](const IndexRange& o) { return o.contains(range.lo); });
        if (!inOptional)
            kept.append(range);
    }
    return !pair.optional.isEmpty() && !kept.isEmpty() &&
           fitsChangedSpan(kept, pair.optional, pair.breaks, termWords, toWords, pair.edges);
}

// Turns the changes into the spans a term must cover whole. Several changes merge into one, so {1,
// 2} and {4, 6} give {1, 6}. A single change is cut at the breaks strictly inside it: {2, 7} with
// breaks 4 and 9 gives {2, 4} and {4, 7}. `changed` must not be empty, or the bounds keep their
// extreme start values.
QList<IndexRange> spansOf(const QList<IndexRange>& changed, const QSet<int>& breaks)
{
    int lo = INT_MAX;
    int hi = INT_MIN;
    for (const IndexRange& range : changed) {
        lo = std::min(lo, range.lo);
        hi = std::max(hi, range.hi);
    }
    if (changed.size() != 1)
        return {{lo, hi}};
    QList<int> cuts(breaks.begin(), breaks.end());
    // QSet has no order, and the cuts below must run from left to right.
    std::sort(cuts.begin(), cuts.end());
    QList<IndexRange> spans;
    int start = lo;
    for (int cut : cuts) {
        if (cut > lo && cut < hi) {
            spans.append({start, cut});
            start = cut;
        }
    }
    spans.append({start, hi});
    return spans;
}

// `c` is the distance from the term to the edge: the words before it plus the gap. At 0 the edge
// must not count and the term must not begin with a joiner. At 1 with a counting edge, the one
// word left over must lie in `toWords` and not be a joiner, so `s` 1 with gap 0 can pass while `s`
// 0 with gap 1 fails.
bool leftEdgeFits(const PairEdges::Edge& edge, int s, const QStringList& termWords,
                  const QStringList& toWords)
{
    const int c = s + edge.gap;
    if (c == 0)
        return !edge.counts && !chineseJoiners().contains(termWords.front());
    if (c == 1 && edge.counts)
        return s != 0 && !chineseJoiners().contains(toWords[0]);
    return true;
}

bool rightEdgeFits(const PairEdges::Edge& edge, int s, const QStringList& termWords,
                   const QStringList& toWords)
{
    const int k = int(termWords.size());
    // Words left after the term: with 5 words, `s` 2 and `k` 2 it is 1, and the word checked below
    // is number 4.
    const int after = int(toWords.size()) - s - k;
    const int c = after + edge.gap;
    if (c == 0)
        return !edge.counts && !chineseJoiners().contains(termWords.back());
    if (c == 1 && edge.counts)
        return after != 0 && !chineseJoiners().contains(toWords[s + k]);
    return true;
}

const QStringList kJapaneseHonorifics{QStringLiteral("さん"), QStringLiteral("さま"),
                                      QStringLiteral("様"),   QStringLiteral("くん"),
                                      QStringLiteral("君"),   QStringLiteral("ちゃん")};
const QStringList kKoreanHonorifics{QStringLiteral("씨"), QStringLiteral("님")};

} // namespace

bool fitsChangedSpan(const QList<IndexRange>& changed, const QList<IndexRange>& optional,
                     const QSet<int>& breaks, const QStringList& termWords,
                     const QStringList& toWords, const std::optional<PairEdges>& edges)
{
    if (changed.isEmpty())
        return true;
    const QList<IndexRange> spans = spansOf(changed, breaks);
    const int k = int(termWords.size());
    const int n = int(toWords.size());
    // Tries each place for the term. If the term is longer than `toWords`, the single pass at 0
    // compares a shorter slice and fails.
    for (int s = 0; s <= std::max(n - k, 0); ++s) {
        const IndexRange window{s, s + k};
        bool overlapping = false;
        bool inside = true;
        for (const IndexRange& span : spans) {
            if (span.isEmpty() || span.lo >= window.hi || span.hi <= window.lo)
                continue;
            overlapping = true;
            // The window must hold every span it touches. With spans {2, 4} and {4, 7}, window {2,
            // 4} passes, but {3, 5} cuts both and fails.
            inside = inside && span.lo >= window.lo && span.hi <= window.hi;
        }
        // This comparison must precede the edge checks: a match proves that the window lies within
        // `toWords`, which they index.
        if (!overlapping || !inside || toWords.mid(s, k) != termWords)
            continue;
        if (std::any_of(optional.begin(), optional.end(),
                        [&](const IndexRange& o) { return o.overlaps(window); }))
            continue;
        if (edges && edges->left && !leftEdgeFits(*edges->left, s, termWords, toWords))
            continue;
        if (edges && edges->right && !rightEdgeFits(*edges->right, s, termWords, toWords))
            continue;
        return true;
    }
    return false;
}

bool acceptsModelTerm(const QString& term, const QString& from, const QString& to,
                      const QSet<QString>& asked, const PairInfo& pair)
{
    const QStringList termWords = wordsOf(term);
    const QStringList toWords = wordsOf(to);
    if (termWords.isEmpty() || characterCount(term) > kMaxTermCharacters || from.contains(term))
        return false;
    if (!isContiguousRun(termWords, toWords))
        return false;
    // A pair with no Chinese flag is tested as Chinese, unless kana or Hangul in either text rules
    // that out.
    const bool chineseTest = pair.chinese.value_or(true) && !hasKanaOrHangul(QString(from + to));
    if (chineseTest && !passesChineseSpanTest(from, to, termWords, toWords, pair))
        return false;
    const bool korean = hasHangul(term);
    // The term must lie within an asked term or contain one; with nothing asked, nothing is
    // accepted. A Korean term that extends an asked one may not have more white-space pieces, so
    // one asked piece cannot grow into two.
    return std::any_of(asked.begin(), asked.end(), [&](const QString& askedTerm) {
        const QStringList askedWords = wordsOf(askedTerm);
        if (containsWords(askedWords, termWords))
            return true;
        if (!containsWords(termWords, askedWords))
            return false;
        return !korean || whiteSpacePieces(askedTerm) >= whiteSpacePieces(term);
    });
}

QString stripHonorifics(const QString& term, const QString& from, const QString& to)
{
    if (!hasKanaOrHangul(QString(from + to)))
        return term;
    QString honorific;
    for (const QString& suffix : kJapaneseHonorifics + kKoreanHonorifics) {
        if (term.endsWith(suffix)) {
            honorific = suffix;
            break;
        }
    }
    if (honorific.isEmpty())
        return term;
    const QString rawStem = term.chopped(honorific.size());
    const QString stem = rawStem.trimmed();
    if (stem.isEmpty())
        return term;
    // The honorific is new in this edit. It is dropped only if the old text already had the bare
    // stem; otherwise the term stays whole.
    if (!from.contains(honorific))
        return from.contains(stem) ? stem : term;
    // In Korean the ending comes off only when a space separates it from the stem.
    if (kKoreanHonorifics.contains(honorific))
        return rawStem.back().isSpace() ? stem : term;
    // A one-character stem, one without Han or katakana, or one with a polite prefix keeps its
    // ending, so お客さん stays whole.
    if (characterCount(stem) < 2 || !hasHanOrKatakana(stem) || stem.startsWith(u"お") ||
        stem.startsWith(u"ご"))
        return term;
    if (honorific != u"君")
        return stem;
    // This ending is removed only after kana; after any other character the term is kept.
    const char32_t last = lastScalar(stem);
    return isKatakana(last) || isHiragana(last) ? stem : term;
}

std::optional<int> termPosition(const QString& term, const QString& before, const QString& after)
{
    const QStringList termWords = wordsOf(term);
    const int n = int(termWords.size());
    if (n == 0)
        return std::nullopt;
    const Tokens beforeTokens = tokenize(before);
    const Tokens afterTokens = tokenize(after);
    const QStringList afterWords = tokenTexts(afterTokens);
    const auto hunks = diffHunks(tokenTexts(beforeTokens), afterWords);
    if (!hunks)
        return std::nullopt;
    for (const Hunk& hunk : *hunks) {
        if (hunk.rb.isEmpty())
            continue;
        // Starts early enough for the term's last word to touch the hunk: a hunk at token 5 and a
        // three-word term give starts 3, 4 and 5.
        for (int u = std::max(hunk.rb.lo - n + 1, 0); u < hunk.rb.hi; ++u) {
            if (matchesAt(termWords, afterWords, u))
                return u;
        }
    }
    if (n >= 2) {
        for (const auto& [pasted, edited] : joinedKoreanSpaces(beforeTokens, afterTokens, *hunks)) {
            // These starts make the term cover both token `edited` and the next one; with two
            // words only `edited` itself qualifies.
            for (int start = std::max(edited + 2 - n, 0); start <= edited; ++start) {
                if (matchesAt(termWords, afterWords, start))
                    return start;
            }
        }
    }
    return std::nullopt;
}

std::optional<SpotReplacement> spotReplacement(int position, const QString& term,
                                               const QString& earlier, const QString& later)
{
    const int g = int(wordsOf(term).size());
    const QStringList laterWords = wordsOf(later);
    const auto hunks = diffHunks(wordsOf(earlier), laterWords);
    if (!hunks || g == 0)
        return std::nullopt;
    for (const Hunk& hunk : *hunks) {
        // Skips insertions and hunks that do not overlap the term's `g` tokens. If no hunk is
        // left, the result is empty.
        if (hunk.ra.isEmpty() || hunk.ra.lo >= position + g || position >= hunk.ra.hi)
            continue;
        SpotReplacement spot{laterWords.mid(hunk.rb.lo, hunk.rb.size()), std::nullopt};
        if (!hunk.rb.isEmpty()) {
            // Maps the term's offset in the old range onto the new one, clamped to its ends.
            // Position 5 with old range {4, 7} and new range {10, 12} gives offset 1, word 11. A
            // deletion leaves `word` unset.
            const int offset = std::min(std::max(position - hunk.ra.lo, 0), hunk.rb.size() - 1);
            spot.word = laterWords[hunk.rb.lo + offset];
        }
        return spot;
    }
    return std::nullopt;
}

// A word that is just the term with an accepted ending does not count as extending it.
bool extendsWord(const QString& word, const QString& term)
{
    return characterCount(word) > characterCount(term) && word.startsWith(term) &&
           !matchesWithEnding(word, term);
}

int occurrenceCount(const QString& term, const QString& text)
{
    return occurrences(wordsOf(text), wordsOf(term));
}

} // namespace quillon::CorrectionRules
