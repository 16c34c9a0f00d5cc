/*
 * Turns the differences between a pasted text and its edited version into short from/to pairs
 * around terms marked unsure. The builder tokenizes and diffs both texts, collects places from the
 * hunks and from the kana groups, and sorts them by pasted position. Each place is then widened
 * with unchanged neighbours, tested against the limits and turned into a pair. The steps share
 * member state that build() fills in a fixed order, since the alignment needs the hunks and marks,
 * and the place search needs the alignment, span and hunk map.
 */
#include "learning/ModelPairs.h"

#include "learning/CharacterClasses.h"
#include "learning/ClauseMarks.h"
#include "learning/CorrectionTables.h"
#include "learning/EditAlignment.h"
#include "learning/LanguageHelpers.h"
#include "learning/RuleText.h"
#include "learning/SecretText.h"
#include "learning/Tokenizer.h"
#include "learning/WordForms.h"

#include <QHash>

#include <algorithm>

namespace quillon::CorrectionRules {
namespace {

constexpr int kMaxPlaceHanTokens = 8;
constexpr int kMaxKanaPlaceHanTokens = 12;
constexpr int kMaxPlaceWordTokens = 4;
// Applies to each side separately, so a place gains at most six context tokens in all.
constexpr int kMaxContextSteps = 3;

// Half-open token ranges: ra indexes the pasted tokens, rb the edited ones. The optional ranges
// are absolute edited indexes while the place grows; pairFor makes them relative to rb.lo.
struct Place
{
    IndexRange ra;
    IndexRange rb;
    bool kana = false;
    QList<IndexRange> optional;
};

enum class Direction { left, right };

int countHan(const Tokens& tokens, IndexRange range)
{
    int count = 0;
    for (int i = range.lo; i < range.hi; ++i)
        count += tokens[i].isHan() ? 1 : 0;
    return count;
}

int countWords(const Tokens& tokens, IndexRange range)
{
    int count = 0;
    for (int i = range.lo; i < range.hi; ++i)
        count += tokens[i].isWord() ? 1 : 0;
    return count;
}

// Cuts from the original text rather than joining tokens, so spaces and punctuation between the
// first and last token are kept.
QString textOf(const Tokens& tokens, IndexRange range, const QString& text)
{
    if (range.isEmpty())
        return {};
    const int start = tokens[range.lo].range.start;
    return text.mid(start, tokens[range.hi - 1].range.end - start);
}

// The first index must be the earlier token; callers that look leftwards order the two with min
// and max.
bool touches(const Tokens& tokens, int first, int second)
{
    return tokens[first].range.end == tokens[second].range.start;
}

// Both ends are inclusive, and a range of one token or less counts as touching.
bool allTouch(const Tokens& tokens, int first, int last)
{
    for (int i = first; i < last; ++i) {
        if (!touches(tokens, i, i + 1))
            return false;
    }
    return true;
}

bool isCJKOnlyHanToken(const Token& token)
{
    return token.isHan() && isCJKScriptText(token.text);
}

class ModelPairBuilder
{
public:
    explicit ModelPairBuilder(const ModelPairRequest& request)
        : m_request(request)
        , m_unsure(termTokenLists(request.unsure))
        , m_confirmed(termTokenLists(request.confirmed))
    {
    }

    QList<ModelPair> build()
    {
        // Both hunk places and kana places require an unsure term, so without any there is nothing
        // to tokenize or diff.
        if (m_unsure.isEmpty())
            return {};
        m_a = tokenize(m_request.before);
        m_b = tokenize(m_request.after);
        m_aTexts = tokenTexts(m_a);
        m_bTexts = tokenTexts(m_b);
        // No result from the diff ends the build with no pairs.
        const auto raw = diffHunks(m_aTexts, m_bTexts);
        if (!raw)
            return {};
        m_marks = clauseMarks(m_a, m_request.before, m_request.chunks);
        m_hunks = splitConfusableTail(*raw, m_a, m_b, m_marks.japanese);
        m_alignment = kanaGroups(m_a, m_b, m_hunks, m_request.before, m_request.after, m_marks);
        m_span = spokenSpan(m_request.before, m_request.chunks);
        m_hunkOf = hunkOfToken(int(m_b.size()), m_hunks);

        QList<Place> places = hunkPlaces();
        for (const KanaGroup& group : m_alignment.groups) {
            // Groups are matched by their exact term, whereas hunks are searched token by token
            // and allow an ending on the last token.
            if (m_request.unsure.contains(group.term))
                places.append({group.ra, group.rb, true, {}});
        }
        // Stable, so when a hunk place and a kana place start at the same pasted token, the hunk
        // place stays first and wins if both give the same pair.
        std::stable_sort(places.begin(), places.end(),
                         [](const Place& x, const Place& y) { return x.ra.lo < y.ra.lo; });

        QList<ModelPair> pairs;
        for (Place& place : places) {
            if (auto pair = pairFor(place); pair && !isDuplicate(pairs, *pair)) {
                pairs.append(*pair);
                if (pairs.size() >= m_request.limit)
                    break;
            }
        }
        return pairs;
    }

private:
    // ---- places from the hunks ----

    bool insideSpan(int pastedIndex) const
    {
        // Without a located span, the whole pasted text counts as spoken. Otherwise a token must
        // lie in it completely.
        if (!m_span)
            return true;
        const TextRange range = m_a[pastedIndex].range;
        return range.start >= m_span->start && range.end <= m_span->end;
    }

    bool holdsTerm(IndexRange rb, const QList<QStringList>& terms) const
    {
        return containsTerm(m_bTexts.mid(rb.lo, rb.size()), terms);
    }

    bool hunkHoldsUnsure(const Hunk& hunk) const { return holdsTerm(hunk.rb, m_unsure); }

    // value() yields an empty optional for an index outside the list, so such a token counts as
    // unchanged.
    bool changed(int editedIndex) const { return m_hunkOf.value(editedIndex).has_value(); }

    IndexRange trimmed(const Tokens& tokens, IndexRange range) const
    {
        while (range.lo < range.hi && tokens[range.lo].isPunct())
            ++range.lo;
        while (range.hi > range.lo && tokens[range.hi - 1].isPunct())
            --range.hi;
        return range;
    }

    // Only hunks that replace something can start a place; pure insertions and deletions may still
    // be absorbed by joined(). Hunks explained by the kana alignment are skipped, so the same
    // change is not handled twice. One pasted token outside the spoken span drops the whole hunk.
    QList<Place> hunkPlaces()
    {
        QList<Place> places;
        for (int n = 0; n < m_hunks.size(); ++n) {
            const Hunk& hunk = m_hunks[n];
            if (hunk.ra.isEmpty() || hunk.rb.isEmpty() || m_alignment.explained.contains(n))
                continue;
            bool spoken = true;
            for (int i = hunk.ra.lo; i < hunk.ra.hi; ++i)
                spoken = spoken && insideSpan(i);
            if (!spoken || !hunkHoldsUnsure(hunk))
                continue;
            // Trimming comes before joining, so gaps are measured from the trimmed edges. A side
            // made only of punctuation becomes empty and gives no place.
            Place place{trimmed(m_a, hunk.ra), trimmed(m_b, hunk.rb), false, {}};
            if (place.ra.isEmpty() || place.rb.isEmpty())
                continue;
            places.append(joined(place, n));
        }
        return places;
    }

    Place joined(const Place& trimmedPlace, int n)
    {
        // Taken from the starting place and not updated as it grows, so the stricter joining rule
        // depends on the hunk that began it.
        const bool singleHan = trimmedPlace.rb.size() == 1 && m_b[trimmedPlace.rb.lo].isHan();
        Place place = trimmedPlace;
        for (int m = n + 1; m < m_hunks.size(); ++m) {
            const int oldEnd = place.rb.hi;
            if (!joinsNext(m_hunks[m], place, singleHan))
                break;
            place.ra.hi = m_hunks[m].ra.hi;
            place.rb.hi = m_hunks[m].rb.hi;
            // A joined hunk without an unsure term is recorded as optional together with the gap
            // before it. With rb at 4 to 5 and the next hunk at 6 to 7, rb becomes 4 to 7 and the
            // optional range is 5 to 7.
            if (!hunkHoldsUnsure(m_hunks[m]))
                place.optional.append({oldEnd, place.rb.hi});
        }
        for (int m = n - 1; m >= 0; --m) {
            const int oldStart = place.rb.lo;
            if (!joinsPrevious(m_hunks[m], place, singleHan))
                break;
            place.ra.lo = m_hunks[m].ra.lo;
            place.rb.lo = m_hunks[m].rb.lo;
            if (!hunkHoldsUnsure(m_hunks[m]))
                place.optional.append({place.rb.lo, oldStart});
        }
        // If joining makes either side too long, all joins are given up, not just the last one,
        // and the optional ranges go with them.
        if (countHan(m_a, place.ra) > kMaxPlaceHanTokens ||
            countHan(m_b, place.rb) > kMaxPlaceHanTokens)
            return trimmedPlace;
        return place;
    }

    bool plainHanSide(const Tokens& tokens, IndexRange range, bool spokenSide) const
    {
        for (int i = range.lo; i < range.hi; ++i) {
            if (!isPlainHanToken(tokens, i) || (spokenSide && !insideSpan(i)))
                return false;
        }
        return true;
    }

    bool gapTokenFits(const Tokens& tokens, int index, bool spokenSide) const
    {
        if (!isPlainHanToken(tokens, index) || (spokenSide && !insideSpan(index)))
            return false;
        // A token starting with 一 is accepted even if that character is in the function-character
        // table.
        return tokens[index].text.startsWith(u"一") || !startsWithFunctionCharacter(tokens, index);
    }

    bool everyEditedStartsWithFunction(IndexRange rb) const
    {
        // An empty range would answer true; both callers test that the edited side is not empty
        // first.
        for (int i = rb.lo; i < rb.hi; ++i) {
            if (!startsWithFunctionCharacter(m_b, i))
                return false;
        }
        return true;
    }

    // Whether one segmenter word of the line holding `first` covers the starts of both tokens.
    bool oneWordCovers(int first, int second)
    {
        const int startFirst = m_b[first].range.start;
        const int startSecond = m_b[second].range.start;
        for (const TextRange& word : lineWords(startFirst)) {
            if (word.contains(startFirst) && word.contains(startSecond))
                return true;
        }
        return false;
    }

    // Segments the whole edited line holding the position, and caches the result because several
    // checks ask about the same line.
    QList<TextRange> lineWords(int position)
    {
        const TextRange line = lineRange({position, position}, m_request.after);
        // Packs both line ends into one key, start in the upper 32 bits and end in the lower.
        // Going through quint32 keeps the end from spilling into the upper half.
        const quint64 key = (quint64(quint32(line.start)) << 32) | quint32(line.end);
        if (auto found = m_wordsByLine.constFind(key); found != m_wordsByLine.cend())
            return *found;
        const QList<TextRange> words = chineseWordRanges(m_request.after, line);
        m_wordsByLine.insert(key, words);
        return words;
    }

    bool bothSidesFit(const Hunk& hunk) const
    {
        // A pure insertion or deletion passes here without a look at its tokens; the touching test
        // at the end of the join still applies.
        if (hunk.ra.isEmpty() || hunk.rb.isEmpty())
            return true;
        return plainHanSide(m_a, hunk.ra, true) && plainHanSide(m_b, hunk.rb, false);
    }

    // The hunks may be separated by no token or one, and the distance must be equal on both sides.
    // The tokens from the last one of the place to the end of the next hunk must also touch, so a
    // space or line break prevents the join.
    bool joinsNext(const Hunk& next, const Place& place, bool singleHan)
    {
        const int gap = next.ra.lo - place.ra.hi;
        if (gap < 0 || gap > 1 || next.rb.lo - place.rb.hi != gap || !bothSidesFit(next))
            return false;
        // A replacement without an unsure term faces extra conditions: the place began as a single
        // Han token, exactly one joiner lies between, the new text does not consist only of tokens
        // starting with function characters, and no segmenter word spans the joiner and the start
        // of that text.
        if (!next.ra.isEmpty() && !next.rb.isEmpty() && !hunkHoldsUnsure(next)) {
            const int gapToken = place.rb.hi;
            if (!singleHan || gap != 1 || !chineseJoiners().contains(m_a[place.ra.hi].text) ||
                !chineseJoiners().contains(m_b[gapToken].text) ||
                everyEditedStartsWithFunction(next.rb) || oneWordCovers(gapToken, next.rb.lo))
                return false;
        }
        for (int g = 0; g < gap; ++g) {
            if (!gapTokenFits(m_a, place.ra.hi + g, true) ||
                !gapTokenFits(m_b, place.rb.hi + g, false))
                return false;
        }
        if (place.ra.hi < 1 || place.rb.hi < 1 || !isPlainHanToken(m_a, place.ra.hi - 1) ||
            !isPlainHanToken(m_b, place.rb.hi - 1))
            return false;
        return allTouch(m_a, place.ra.hi - 1, next.ra.hi - 1) &&
               allTouch(m_b, place.rb.hi - 1, next.rb.hi - 1);
    }

    // Mirrors joinsNext to the left. The word test therefore compares the last edited token of the
    // previous hunk with the joiner that follows it.
    bool joinsPrevious(const Hunk& previous, const Place& place, bool singleHan)
    {
        const int gap = place.ra.lo - previous.ra.hi;
        if (gap < 0 || gap > 1 || place.rb.lo - previous.rb.hi != gap || !bothSidesFit(previous))
            return false;
        if (!previous.ra.isEmpty() && !previous.rb.isEmpty() && !hunkHoldsUnsure(previous)) {
            const int gapToken = previous.rb.hi;
            if (!singleHan || gap != 1 || !chineseJoiners().contains(m_a[previous.ra.hi].text) ||
                !chineseJoiners().contains(m_b[gapToken].text) ||
                everyEditedStartsWithFunction(previous.rb) ||
                oneWordCovers(previous.rb.hi - 1, gapToken))
                return false;
        }
        for (int g = 0; g < gap; ++g) {
            if (!gapTokenFits(m_a, previous.ra.hi + g, true) ||
                !gapTokenFits(m_b, previous.rb.hi + g, false))
                return false;
        }
        if (place.ra.lo >= m_a.size() || place.rb.lo >= m_b.size() ||
            !isPlainHanToken(m_a, place.ra.lo) || !isPlainHanToken(m_b, place.rb.lo))
            return false;
        return allTouch(m_a, previous.ra.lo, place.ra.lo) &&
               allTouch(m_b, previous.rb.lo, place.rb.lo);
    }

    // ---- widening by context ----

    bool gluedToChange(int context, Direction direction)
    {
        // Looks one token past the candidate, away from the place. If that token is changed Han
        // text in the same segmenter word, taking the candidate would end the pair in the middle
        // of a word.
        const int beyond = direction == Direction::left ? context - 1 : context + 1;
        if (beyond < 0 || beyond >= m_b.size() || !changed(beyond) || !m_b[beyond].isHan())
            return false;
        const int first = std::min(context, beyond);
        if (!touches(m_b, first, first + 1))
            return false;
        const int startContext = m_b[context].range.start;
        const int startBeyond = m_b[beyond].range.start;
        for (const TextRange& word : lineWords(startContext)) {
            if (word.contains(startContext) && word.contains(startBeyond))
                return true;
        }
        return false;
    }

    // Adds one unchanged Han token on the given side, on both texts at once. The place is modified
    // only when the method returns true.
    bool hanStep(Place& place, Direction direction)
    {
        const bool left = direction == Direction::left;
        const int p = left ? place.ra.lo - 1 : place.ra.hi;
        const int e = left ? place.rb.lo - 1 : place.rb.hi;
        if (p < 0 || e < 0 || p >= m_a.size() || e >= m_b.size())
            return false;
        if (!m_a[p].isHan() || !m_b[e].isHan() || m_a[p].text != m_b[e].text)
            return false;
        // These marks may belong to a Han token but are not accepted as context.
        if (m_a[p].text == u"・" || m_a[p].text == u"゠" || m_a[p].text == u"々")
            return false;
        if (!insideSpan(p))
            return false;
        const int edgeA = left ? place.ra.lo : place.ra.hi - 1;
        const int edgeB = left ? place.rb.lo : place.rb.hi - 1;
        // One Han edge is enough, so a Latin word replaced by Han text, or the reverse, can still
        // gain context.
        if (!m_a[edgeA].isHan() && !m_b[edgeB].isHan())
            return false;
        if (gluedToChange(e, direction))
            return false;
        Place widened = place;
        (left ? widened.ra.lo : widened.ra.hi) += left ? -1 : 1;
        (left ? widened.rb.lo : widened.rb.hi) += left ? -1 : 1;
        if (countHan(m_a, widened.ra) > kMaxPlaceHanTokens ||
            countHan(m_b, widened.rb) > kMaxPlaceHanTokens)
            return false;
        place = widened;
        return true;
    }

    // Unlike hanStep, this checks the server limits at each step, so widening stops before an
    // otherwise fitting kana place grows too large. It relies on the chunk marks instead of the
    // spoken span and does no word test.
    bool kanaStep(Place& place, Direction direction) const
    {
        const bool left = direction == Direction::left;
        const int p = left ? place.ra.lo - 1 : place.ra.hi;
        const int e = left ? place.rb.lo - 1 : place.rb.hi;
        if (p < 0 || e < 0 || p >= m_a.size() || e >= m_b.size())
            return false;
        if (!isCJKOnlyHanToken(m_a[p]) || m_b[e].text != m_a[p].text || !m_marks.inChunk.value(p))
            return false;
        Place widened = place;
        (left ? widened.ra.lo : widened.ra.hi) += left ? -1 : 1;
        (left ? widened.rb.lo : widened.rb.hi) += left ? -1 : 1;
        if (countHan(m_a, widened.ra) > kMaxKanaPlaceHanTokens ||
            countHan(m_b, widened.rb) > kMaxKanaPlaceHanTokens ||
            !fitsServer(textOf(m_a, widened.ra, m_request.before)) ||
            !fitsServer(textOf(m_b, widened.rb, m_request.after)))
            return false;
        place = widened;
        return true;
    }

    // Alternates left and right so that both sides share the Han limit fairly. A place with six
    // Han tokens and matching context on both sides takes one left and one right, reaches eight
    // and stops. A side that fails once stays closed.
    void widenByContext(Place& place)
    {
        int leftSteps = 0;
        int rightSteps = 0;
        bool leftOpen = true;
        bool rightOpen = true;
        auto step = [&](Direction direction) {
            return place.kana ? kanaStep(place, direction) : hanStep(place, direction);
        };
        while (leftOpen || rightOpen) {
            if (leftOpen) {
                leftOpen = leftSteps < kMaxContextSteps && step(Direction::left);
                leftSteps += leftOpen ? 1 : 0;
            }
            if (rightOpen) {
                rightOpen = rightSteps < kMaxContextSteps && step(Direction::right);
                rightSteps += rightOpen ? 1 : 0;
            }
        }
    }

    // ---- the pair of one place ----

    bool sliceIsExcluded(const Place& place) const
    {
        const int hanLimit = place.kana ? kMaxKanaPlaceHanTokens : kMaxPlaceHanTokens;
        if (countWords(m_a, place.ra) > kMaxPlaceWordTokens ||
            countWords(m_b, place.rb) > kMaxPlaceWordTokens || countHan(m_a, place.ra) > hanLimit ||
            countHan(m_b, place.rb) > hanLimit)
            return true;
        QStringList words;
        for (int i = place.rb.lo; i < place.rb.hi; ++i) {
            if (!m_b[i].isPunct())
                words.append(lowercased(m_b[i].text));
        }
        // Checks only the edited side: a replacement made entirely of stop words gives no pair.
        if (isAllStopWords(words))
            return true;
        auto hidesNumberOrSecret = [](const Tokens& tokens, IndexRange range) {
            for (int i = range.lo; i < range.hi; ++i) {
                if (tokens[i].isWord() &&
                    (looksLikeSecret(tokens[i].text) || isLongNumber(tokens[i].text)))
                    return true;
            }
            return false;
        };
        // Either side is enough to drop the pair, including a number or secret-like word that the
        // edit removed.
        return hidesNumberOrSecret(m_a, place.ra) || hidesNumberOrSecret(m_b, place.rb);
    }

    // Describes what lies just outside the place next to token t. With t at 4, an unchanged joiner
    // at 5 and a changed token at 6 whose hunk holds a confirmed term, the right edge is {1,
    // true}. A changed token directly at 5 from another hunk gives {0, confirmed or not}. Anything
    // else gives no edge.
    std::optional<PairEdges::Edge> edge(int t, Direction direction) const
    {
        const int n = direction == Direction::left ? t - 1 : t + 1;
        // The plain-Han tests must run before touches(), because n may be -1 or one past the last
        // token.
        if (!isPlainHanToken(m_b, t) || !isPlainHanToken(m_b, n) ||
            !touches(m_b, std::min(t, n), std::max(t, n)))
            return std::nullopt;
        if (!changed(n)) {
            if (!chineseJoiners().contains(m_b[n].text))
                return std::nullopt;
            const int m = direction == Direction::left ? n - 1 : n + 1;
            if (!isPlainHanToken(m_b, m) || !touches(m_b, std::min(n, m), std::max(n, m)) ||
                !changed(m) || startsWithFunctionCharacter(m_b, m) ||
                !holdsTerm(m_hunks[*m_hunkOf[m]].rb, m_confirmed))
                return std::nullopt;
            return PairEdges::Edge{1, true};
        }
        // A neighbour from the same hunk is part of the same change, not a separate correction
        // beside it.
        if (changed(t) && m_hunkOf[t] == m_hunkOf[n])
            return std::nullopt;
        if (startsWithFunctionCharacter(m_b, n))
            return std::nullopt;
        return PairEdges::Edge{0, holdsTerm(m_hunks[*m_hunkOf[n]].rb, m_confirmed)};
    }

    // Finds offsets where a segmenter word starts inside the place and runs past the last changed
    // token. With one-character tokens at 20, 21 and 22, the first two changed, a word from 21 to
    // 23 ends after 22 and gives break 1. Offset 0 is never reported, and fewer than two changed
    // tokens give no breaks.
    QSet<int> breaksOf(const Place& place)
    {
        QList<int> changedTokens;
        for (int i = place.rb.lo; i < place.rb.hi; ++i) {
            if (changed(i))
                changedTokens.append(i);
        }
        if (changedTokens.size() <= 1)
            return {};
        const int lastChangedEnd = m_b[changedTokens.last()].range.end;
        const QList<TextRange> words = lineWords(m_b[place.rb.lo].range.start);
        QSet<int> breaks;
        for (int i = place.rb.lo + 1; i < place.rb.hi; ++i) {
            const int start = m_b[i].range.start;
            const bool breaksHere =
                std::any_of(words.begin(), words.end(), [&](const TextRange& w) {
                    return w.start == start && w.end > lastChangedEnd;
                });
            if (breaksHere)
                breaks.insert(i - place.rb.lo);
        }
        return breaks;
    }

    // Widening runs first, so the limits and text tests apply to exactly the slice that would be
    // returned. A kana place keeps the default edges and breaks.
    std::optional<ModelPair> pairFor(Place& place)
    {
        widenByContext(place);
        if (sliceIsExcluded(place))
            return std::nullopt;
        ModelPair pair;
        pair.from = textOf(m_a, place.ra, m_request.before);
        pair.to = textOf(m_b, place.rb, m_request.after);
        if (!fitsServer(pair.from) || !fitsServer(pair.to) || looksLikeDomain(pair.from) ||
            looksLikeDomain(pair.to) || hasControlCharacters(pair.from + pair.to))
            return std::nullopt;
        pair.chinese = !place.kana;
        if (!place.kana) {
            pair.edges = PairEdges{edge(place.rb.lo, Direction::left),
                                   edge(place.rb.hi - 1, Direction::right)};
            pair.breaks = breaksOf(place);
        }
        // Must follow widening, because context on the left moves rb.lo. An optional range 5 to 7
        // becomes 1 to 3 with rb.lo at 4, but 2 to 4 once a left step has moved it to 3.
        for (const IndexRange& range : place.optional)
            pair.optional.append({range.lo - place.rb.lo, range.hi - place.rb.lo});
        return pair;
    }

    // Compares the texts only, so the same correction made twice keeps the edges and breaks of its
    // first place.
    static bool isDuplicate(const QList<ModelPair>& pairs, const ModelPair& pair)
    {
        return std::any_of(pairs.begin(), pairs.end(), [&](const ModelPair& earlier) {
            return earlier.from == pair.from && earlier.to == pair.to;
        });
    }

    // Held by reference, so the request must outlive the builder; modelPairs meets this by using a
    // temporary builder within the call.
    const ModelPairRequest& m_request;
    QList<QStringList> m_unsure;
    QList<QStringList> m_confirmed;
    Tokens m_a;
    Tokens m_b;
    QStringList m_aTexts;
    QStringList m_bTexts;
    ClauseMarks m_marks;
    Hunks m_hunks;
    Alignment m_alignment;
    std::optional<TextRange> m_span;
    // Indexed by edited token; an empty entry means the token is unchanged.
    QList<std::optional<int>> m_hunkOf;
    QHash<quint64, QList<TextRange>> m_wordsByLine;
};

} // namespace

QList<ModelPair> modelPairs(const ModelPairRequest& request)
{
    return ModelPairBuilder(request).build();
}

// Passes no confirmed terms and keeps only the two texts of each pair, dropping edges, breaks and
// optional ranges.
QList<std::pair<QString, QString>> correctionPairs(const QString& before, const QString& after,
                                                   const QStringList& chunks,
                                                   const QSet<QString>& unsure, int limit)
{
    QList<std::pair<QString, QString>> pairs;
    for (const ModelPair& pair : modelPairs({before, after, chunks, unsure, {}, limit}))
        pairs.append({pair.from, pair.to});
    return pairs;
}

} // namespace quillon::CorrectionRules
