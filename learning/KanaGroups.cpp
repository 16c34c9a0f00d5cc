/*
 * Gathers neighbouring hunks and removed Korean spaces into groups and turns a group into at most
 * one candidate term with its old spelling. run() builds a list sorted by edited position, groups
 * it and judges the groups one by one. Judging has two stages: passesGate() decides whether a
 * group belongs to this alignment, and its hunks are then marked as explained even if a later
 * check drops the term. The later checks rely on their order, since several index tokens that an
 * earlier one has shown to exist. Token ranges refer to the pasted text on the x side and to the
 * edited text on the y side.
 */
#include "learning/EditAlignment.h"

#include "learning/CharacterClasses.h"
#include "learning/ClauseMarks.h"
#include "learning/KoreanGrammar.h"
#include "learning/RuleText.h"
#include "learning/SecretText.h"
#include "learning/WordForms.h"

#include <algorithm>
#include <climits>
#include <optional>

// The East Asian alignment: hunks that belong to one Japanese, Korean or katakana word are
// gathered, widened to the whole word and offered as one candidate term.
namespace quillon::CorrectionRules {
namespace {

// The most unchanged edited tokens that may lie between two members of a group.
constexpr int kMaxGroupGap = 2;
// These two limits hold for the pasted and the edited side separately; punctuation is not counted.
constexpr int kMaxGroupHanTokens = 12;
constexpr int kMaxGroupWordTokens = 3;
constexpr int kMaxTermCharacters = 40;

// One thing to be grouped: a hunk, or a removed space with the Korean tokens on either side of it.
struct Item
{
    IndexRange ra;
    IndexRange rb;
    // Index into the hunks; empty for a removed space, which no hunk covers.
    std::optional<int> hunk;
    bool join = false;
};

struct Side
{
    const Tokens& tokens;
    const QString& text;
};

Tokens tokensIn(const Tokens& tokens, IndexRange range)
{
    // size() is never negative, which matters because mid() reads a length of -1 as "to the end".
    return tokens.mid(range.lo, range.size());
}

// False for an empty range, while everyToken() is true for one. Callers for whom an empty side
// matters must test for it themselves.
bool anyToken(const Tokens& tokens, IndexRange range, bool (*test)(const Token&))
{
    for (int i = range.lo; i < range.hi; ++i) {
        if (test(tokens[i]))
            return true;
    }
    return false;
}

bool everyToken(const Tokens& tokens, IndexRange range, bool (*test)(const Token&))
{
    for (int i = range.lo; i < range.hi; ++i) {
        if (!test(tokens[i]))
            return false;
    }
    return true;
}

// Kind::han also covers kana and Hangul tokens, so the text has to be checked as well.
bool isHanOnlyHanToken(const Token& token)
{
    return token.isHan() && isHanOnlyText(token.text);
}

bool holdsKana(const Token& token)
{
    return hasKana(token.text);
}

bool holdsHangul(const Token& token)
{
    return hasHangul(token.text);
}

// False as soon as anything, such as a space, lies between the two tokens in their text. Both must
// come from the same text.
bool touches(const Token& first, const Token& second)
{
    return first.range.end == second.range.start;
}

// Keeps references to its arguments and collects into m_result, so it is made for one run() and
// must not outlive that call.
class KanaAligner
{
public:
    KanaAligner(const Tokens& pasted, const Tokens& edited, const Hunks& hunks,
                const QString& pastedText, const QString& editedText, const ClauseMarks& marks)
        : m_a(pasted)
        , m_b(edited)
        , m_hunks(hunks)
        , m_pastedText(pastedText)
        , m_editedText(editedText)
        , m_marks(marks)
    {
        buildUnchangedMap();
    }

    Alignment run()
    {
        const QList<QList<Item>> groups = group(items());
        for (const QList<Item>& members : groups)
            judgeGroup(members);
        return m_result;
    }

private:
    // With hunk {2,3} to {2,4}, edited tokens 0 and 1 map to the same pasted indexes, 2 and 3 stay
    // empty, and 4 maps to 3. The empty hunk added at the end covers the tail.
    void buildUnchangedMap()
    {
        m_unchanged = QList<std::optional<int>>(m_b.size());
        Hunks bounds = m_hunks;
        bounds.append(Hunk{{int(m_a.size()), int(m_a.size())}, {int(m_b.size()), int(m_b.size())}});
        int pa = 0;
        int pb = 0;
        for (const Hunk& hunk : bounds) {
            for (; pb < hunk.rb.lo && pa < hunk.ra.lo; ++pa, ++pb)
                m_unchanged[pb] = pa;
            pa = hunk.ra.hi;
            pb = hunk.rb.hi;
        }
    }

    // value() answers false for an index outside the list, so callers may ask about a position
    // just past the last token.
    bool japaneseAt(int index) const { return m_marks.japanese.value(index); }
    bool inChunkAt(int index) const { return m_marks.inChunk.value(index); }

    QList<Item> items() const
    {
        QList<Item> list;
        for (int n = 0; n < m_hunks.size(); ++n)
            list.append({m_hunks[n].ra, m_hunks[n].rb, n, false});
        // A removed space counts only if both tokens were dictated and the join is not mere Korean
        // grammar.
        for (const auto& [k, h] : joinedKoreanSpaces(m_a, m_b, m_hunks)) {
            if (inChunkAt(k) && inChunkAt(k + 1) && !isKoreanGrammarJoin(m_a, k))
                list.append({{k, k + 2}, {h, h + 2}, std::nullopt, true});
        }
        // Hunks and joins were added one after the other. group() compares neighbours only, so
        // they must be merged into text order first.
        std::stable_sort(list.begin(), list.end(), [](const Item& x, const Item& y) {
            return x.rb.lo != y.rb.lo ? x.rb.lo < y.rb.lo : x.ra.lo < y.ra.lo;
        });
        return list;
    }

    bool qualifies(const Item& item) const
    {
        if (item.join)
            return true;
        for (int i = item.ra.lo; i < item.ra.hi; ++i) {
            if (hasJapaneseOrKorean(m_a[i].text))
                return true;
        }
        for (int i = item.rb.lo; i < item.rb.hi; ++i) {
            if (hasJapaneseOrKorean(m_b[i].text))
                return true;
        }
        // Kanji alone could be Chinese, so a change from kanji to kanji qualifies only in a
        // Japanese clause and only as a replacement.
        return !item.ra.isEmpty() && !item.rb.isEmpty() &&
               everyToken(m_a, item.ra, isHanOnlyHanToken) &&
               everyToken(m_b, item.rb, isHanOnlyHanToken) && japaneseAt(item.ra.lo);
    }

    // Where an edited side ends, or for an empty side the end of the token before it.
    int editedSideEnd(IndexRange rb) const
    {
        if (!rb.isEmpty())
            return m_b[rb.hi - 1].range.end;
        return rb.lo > 0 ? m_b[rb.lo - 1].range.end : 0;
    }

    // For an empty side this is the same point as editedSideEnd(), so a deletion has no width in
    // the edited text.
    int editedSideStart(IndexRange rb) const
    {
        if (!rb.isEmpty())
            return m_b[rb.lo].range.start;
        return rb.lo > 0 ? m_b[rb.lo - 1].range.end : 0;
    }

    bool close(const Item& previous, const Item& next) const
    {
        // Two joins in a row overlap: {4,6} and {5,7} give m = 6 and a gap of 0. Without the
        // maximum the gap would be negative.
        const int m = std::max(previous.rb.hi, next.rb.lo);
        if (m - previous.rb.hi > kMaxGroupGap || !allCJKTokens(m_b, previous.rb.hi, m))
            return false;
        const int from = editedSideEnd(previous.rb);
        const int to = editedSideStart(next.rb);
        // Spaces are not tokens, so the text itself has to be searched for them. Overlapping sides
        // have nothing between them and count as close.
        return to <= from || !hasWhitespace(QStringView(m_editedText).mid(from, to - from));
    }

    QList<QList<Item>> group(const QList<Item>& list) const
    {
        QList<QList<Item>> groups;
        for (const Item& item : list) {
            // An item that does not qualify gets a group of its own and also separates the items
            // around it.
            if (!groups.isEmpty() && qualifies(groups.last().last()) && qualifies(item) &&
                close(groups.last().last(), item))
                groups.last().append(item);
            else
                groups.append({item});
        }
        return groups;
    }

    // A range of punctuation only shrinks to an empty one at its end, {3,5} to {5,5}, and is then
    // handled as an insertion or deletion there.
    static IndexRange trimmed(const Tokens& tokens, IndexRange range)
    {
        while (range.lo < range.hi && tokens[range.lo].isPunct())
            ++range.lo;
        while (range.hi > range.lo && tokens[range.hi - 1].isPunct())
            --range.hi;
        return range;
    }

    struct Group
    {
        IndexRange x;
        IndexRange y;
        bool hangul = false;
        bool kanaX = false;
        bool kanaY = false;
        // Set by passesGate() for an insertion after a katakana token, and widened by judgeGroup()
        // to any katakana on either side.
        bool katakana = false;
    };

    // Decides from script and clause whether the group belongs here, and sets g.katakana for
    // insertions. With pasted text, Hangul is enough; otherwise a Japanese clause or kana on both
    // sides is needed.
    bool passesGate(Group& g) const
    {
        if (!g.x.isEmpty()) {
            const bool hanOnly = !g.y.isEmpty() && everyToken(m_a, g.x, isHanOnlyHanToken) &&
                                 everyToken(m_b, g.y, isHanOnlyHanToken);
            return g.hangul || (japaneseAt(g.x.lo) && (g.kanaX || g.kanaY || hanOnly)) ||
                   (g.kanaX && g.kanaY);
        }
        const int i = g.x.lo;
        if (i == 0)
            return g.hangul || (g.kanaY && japaneseAt(0));
        // An insertion has no pasted token of its own, so either neighbour may show that the
        // clause is Japanese.
        const bool jp = (i < m_a.size() && japaneseAt(i)) || japaneseAt(i - 1);
        const Token& before = m_a[i - 1];
        if (!before.isHan())
            return g.hangul || (jp && g.kanaY);
        g.katakana = isAllKatakanaText(before.text);
        if (g.hangul)
            return true;
        if (jp)
            return g.katakana || g.kanaY;
        // Outside a Japanese clause only katakana added to katakana is taken.
        return g.katakana &&
               everyToken(m_b, g.y, [](const Token& t) { return isAllKatakanaText(t.text); });
    }

    // Guarantees a non-empty edited side, which insertionFits() and widen() need in order to index
    // its tokens.
    bool keptAfterGate(const Group& g) const
    {
        if (g.y.isEmpty() || anyToken(m_a, g.x, [](const Token& t) { return t.isPunct(); }))
            return false;
        const bool wordInY = anyToken(m_b, g.y, [](const Token& t) { return t.isWord(); });
        const bool wordInX = anyToken(m_a, g.x, [](const Token& t) { return t.isWord(); });
        if (wordInY && !wordInX) {
            // Kana replaced by a word, such as a name put into Latin letters, is kept only when
            // the kana is a part of its clause. Replacing the whole clause is dropped, and so is a
            // word inserted where nothing stood.
            const bool kanaRunOfPart = !g.x.isEmpty() && isKanaRun(g.x.lo, g.x.hi, m_a, g.x.lo) &&
                                       !coversClause(m_a, g.x.lo, g.x.hi, m_marks.clauseIds);
            if (!kanaRunOfPart)
                return false;
        }
        for (int i = g.x.lo; i < g.x.hi; ++i) {
            if (!inChunkAt(i))
                return false;
        }
        return true;
    }

    // Accepts an insertion only inside a word: it must touch its neighbours in the edited text,
    // and those must have touched each other in the pasted one. At the end of the text there is no
    // right neighbour, which is allowed for katakana only.
    bool insertionFits(const Group& g) const
    {
        const int i = g.x.lo;
        auto allKatakanaHan = [](const Token& t) { return t.isHan() && isAllKatakanaText(t.text); };
        if (!g.hangul && (!g.katakana || !everyToken(m_b, g.y, allKatakanaHan)))
            return false;
        if (i <= 0 || i > m_a.size() || (i == m_a.size() && !g.katakana))
            return false;
        if (!inChunkAt(i - 1))
            return false;
        if (i < m_a.size() && (!inChunkAt(i) || !touches(m_a[i - 1], m_a[i])))
            return false;
        if (g.y.lo == 0 || !touches(m_b[g.y.lo - 1], m_b[g.y.lo]))
            return false;
        if (g.y.hi < m_b.size() && !touches(m_b[g.y.hi - 1], m_b[g.y.hi]))
            return false;
        auto cjkHan = [](const Token& t) { return t.isHan() && isCJKScriptText(t.text); };
        if (!cjkHan(m_a[i - 1]) || (i < m_a.size() && !cjkHan(m_a[i])))
            return false;
        const Tokens inserted = tokensIn(m_b, g.y);
        if (!allKanaTokens(inserted))
            return false;
        return g.katakana || !isAllLengthMarks(inserted);
    }

    bool widensOver(int editedIndex, int pastedIndex, bool katakana) const
    {
        if (editedIndex < 0 || editedIndex >= m_b.size() || pastedIndex < 0 ||
            pastedIndex >= m_a.size())
            return false;
        // The two indexes must be the same unchanged token, so widening stops at the next hunk and
        // at text that was not dictated.
        if (m_unchanged[editedIndex] != pastedIndex || !inChunkAt(pastedIndex))
            return false;
        const Token& token = m_b[editedIndex];
        return token.isHan() &&
               (katakana ? isAllKatakanaText(token.text) : isAllHangulText(token.text));
    }

    // Grows both sides in step to the whole word. If カメ becomes カメラ with a token per character,
    // the insertion {2,2} to {2,3} grows to {0,2} and {0,3}, giving カメラ from カメ.
    void widen(Group& g) const
    {
        const bool katakana = g.katakana;
        while (widensOver(g.y.lo - 1, g.x.lo - 1, katakana) &&
               touches(m_b[g.y.lo - 1], m_b[g.y.lo]) &&
               (g.hangul || g.x.lo >= m_a.size() || touches(m_a[g.x.lo - 1], m_a[g.x.lo]))) {
            --g.x.lo;
            --g.y.lo;
        }
        while (widensOver(g.y.hi, g.x.hi, katakana) && touches(m_b[g.y.hi - 1], m_b[g.y.hi]) &&
               (g.hangul || g.x.hi == 0 || touches(m_a[g.x.hi - 1], m_a[g.x.hi]))) {
            ++g.x.hi;
            ++g.y.hi;
        }
    }

    static int countKind(const Tokens& tokens, IndexRange range, Token::Kind kind)
    {
        int count = 0;
        for (int i = range.lo; i < range.hi; ++i)
            count += tokens[i].kind == kind ? 1 : 0;
        return count;
    }

    // Cut from the text and not joined from tokens, so inner spaces survive: 카카오 톡 keeps its space
    // as the old spelling of 카카오톡.
    QString textOf(Side side, IndexRange range) const
    {
        if (range.isEmpty())
            return {};
        const int start = side.tokens[range.lo].range.start;
        return side.text.mid(start, side.tokens[range.hi - 1].range.end - start);
    }

    // Runs after widen(), which can push a small change over the limits.
    bool withinLimits(const Group& g) const
    {
        for (const auto& [tokens, range] : {std::pair<const Tokens&, IndexRange>{m_a, g.x},
                                            std::pair<const Tokens&, IndexRange>{m_b, g.y}}) {
            if (countKind(tokens, range, Token::Kind::han) > kMaxGroupHanTokens ||
                countKind(tokens, range, Token::Kind::word) > kMaxGroupWordTokens)
                return false;
        }
        for (int i = g.x.lo; i < g.x.hi; ++i) {
            if (!inChunkAt(i))
                return false;
        }
        return true;
    }

    bool termAcceptable(const Group& g, const QString& term) const
    {
        if (characterCount(term) > kMaxTermCharacters || hasLineBreak(term) ||
            looksLikeSecret(term))
            return false;
        // Looks at the word tokens one by one, so a long number is found even inside a longer
        // term.
        for (int i = g.y.lo; i < g.y.hi; ++i) {
            if (m_b[i].isWord() && isLongNumber(m_b[i].text))
                return false;
        }
        return countKind(m_b, g.y, Token::Kind::han) > 0 || hasLetter(term);
    }

    void judgeGroup(const QList<Item>& members)
    {
        Group g;
        // Inverted extremes, so the first member sets both ends. The span also takes in unchanged
        // tokens between members: {2,3} and {4,5} give {2,5}.
        IndexRange x{INT_MAX, INT_MIN};
        IndexRange y{INT_MAX, INT_MIN};
        for (const Item& item : members) {
            x = {std::min(x.lo, item.ra.lo), std::max(x.hi, item.ra.hi)};
            y = {std::min(y.lo, item.rb.lo), std::max(y.hi, item.rb.hi)};
        }
        g.x = trimmed(m_a, x);
        g.y = trimmed(m_b, y);
        // Taken after trimming, so the flags describe the ranges that are judged from here on.
        g.hangul = anyToken(m_a, g.x, holdsHangul) || anyToken(m_b, g.y, holdsHangul);
        g.kanaX = anyToken(m_a, g.x, holdsKana);
        g.kanaY = anyToken(m_b, g.y, holdsKana);

        if (!passesGate(g))
            return;
        // Done before the remaining checks, so a group that is dropped below still counts as
        // explained and its joins are still counted.
        for (const Item& item : members) {
            if (item.hunk)
                m_result.explained.insert(*item.hunk);
            else
                ++m_result.joinCount;
        }
        if (!keptAfterGate(g))
            return;
        if (g.x.isEmpty() && !insertionFits(g))
            return;
        if (isParticleSwap(tokensIn(m_a, g.x), tokensIn(m_b, g.y), m_b, g.y.lo, g.y.hi,
                           m_editedText, g.hangul))
            return;
        // Must follow insertionFits(), which relies on the narrower meaning from passesGate().
        // From here one katakana character on either side is enough to widen over katakana, even
        // if the group holds Hangul too.
        g.katakana = g.katakana ||
                     anyToken(m_a, g.x,
                              [](const Token& t) {
                                  return std::ranges::any_of(scalars(t.text), isKatakana);
                              }) ||
                     anyToken(m_b, g.y, [](const Token& t) {
                         return std::ranges::any_of(scalars(t.text), isKatakana);
                     });
        if (g.hangul || g.katakana)
            widen(g);
        if (!withinLimits(g))
            return;
        const QString term = textOf({m_b, m_editedText}, g.y);
        if (!termAcceptable(g, term))
            return;
        m_result.groups.append({g.x, g.y, term, textOf({m_a, m_pastedText}, g.x)});
    }

    const Tokens& m_a;
    const Tokens& m_b;
    const Hunks& m_hunks;
    const QString& m_pastedText;
    const QString& m_editedText;
    const ClauseMarks& m_marks;
    // For each edited token, the index of the pasted token it was kept from; empty inside a hunk.
    QList<std::optional<int>> m_unchanged;
    Alignment m_result;
};

} // namespace

Alignment kanaGroups(const Tokens& pasted, const Tokens& edited, const Hunks& hunks,
                     const QString& pastedText, const QString& editedText, const ClauseMarks& marks)
{
    // The aligner lives until the end of this statement, and its result is returned by value.
    return KanaAligner(pasted, edited, hunks, pastedText, editedText, marks).run();
}

} // namespace quillon::CorrectionRules
