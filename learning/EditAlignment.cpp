/*
 * Finds what changed between two token lists and refines the result for Chinese and Korean.
 * diffHunks() strips the common start and end, runs a shortest edit script over the middle and
 * gathers its marks into hunks in ascending order. splitConfusableTail() then cuts a Chinese
 * homophone fix off the end of a hunk, while joinedKoreanSpaces() searches the unchanged stretches
 * between hunks, because a removed space changes token positions but no token text.
 */
#include "learning/EditAlignment.h"

#include "learning/CharacterClasses.h"
#include "learning/CorrectionTables.h"

#include <vector>

namespace quillon::CorrectionRules {
namespace {

struct EditScript
{
    std::vector<bool> removed;  // per position of the a-middle
    std::vector<bool> inserted; // per position of the b-middle
};

// Myers' shortest edit script, keeping each round's furthest reaching paths for the way back.
EditScript shortestEditScript(const QStringList& a, const QStringList& b, int offset, int aCount,
                              int bCount)
{
    EditScript script{std::vector<bool>(aCount, false), std::vector<bool>(bCount, false)};
    auto same = [&](int x, int y) { return a[offset + x] == b[offset + y]; };
    const int max = aCount + bCount;
    // Diagonal k is x - y and is stored at k + max + 1, which keeps the lowest index read, k =
    // -max - 1, at 0. The zeros let round 0 start from x = 0.
    std::vector<int> v(2 * max + 4, 0);
    auto at = [&](std::vector<int>& row, int k) -> int& { return row[k + max + 1]; };
    // Round d only reads the diagonals -d-1 .. d+1 of the round before.
    std::vector<std::vector<int>> trace;

    int rounds = 0;
    for (int d = 0; d <= max; ++d) {
        // Saved before the round writes, so trace[d] holds the state after round d - 1. The slice
        // starts at diagonal -d - 1, hence the offset d + 1 on the way back.
        trace.emplace_back(v.begin() + (max - d), v.begin() + (max + d + 3));
        bool reached = false;
        for (int k = -d; k <= d; k += 2) {
            // A step down, from k + 1, keeps x and inserts from b; a step right, from k - 1, adds
            // 1 to x and removes from a. The way back must repeat this choice exactly, ties
            // included, or it leaves the path.
            int x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1)
                                                                         : at(v, k - 1) + 1;
            int y = x - k;
            while (x < aCount && y < bCount && same(x, y)) {
                ++x;
                ++y;
            }
            at(v, k) = x;
            if (x >= aCount && y >= bCount) {
                reached = true;
                break;
            }
        }
        if (reached) {
            rounds = d;
            break;
        }
    }

    int x = aCount;
    int y = bCount;
    for (int d = rounds; d > 0; --d) {
        const std::vector<int>& row = trace[d];
        auto saved = [&](int k) { return row[k + d + 1]; };
        const int k = x - y;
        const bool down = k == -d || (k != d && saved(k - 1) < saved(k + 1));
        const int previousK = down ? k + 1 : k - 1;
        const int previousX = saved(previousK);
        const int previousY = previousX - previousK;
        // Walks back over the equal strings that followed the step; they stay unmarked.
        while (x > previousX && y > previousY) {
            --x;
            --y;
        }
        if (down)
            script.inserted[previousY] = true;
        else
            script.removed[previousX] = true;
        x = previousX;
        y = previousY;
    }
    return script;
}

bool isHanOnlyToken(const Token& token)
{
    // An empty token is ruled out explicitly, so it never counts as Chinese text.
    return !token.text.isEmpty() && isHanOnlyText(token.text);
}

bool allHanOnly(const Tokens& tokens, IndexRange range)
{
    for (int i = range.lo; i < range.hi; ++i) {
        if (!isHanOnlyToken(tokens[i]))
            return false;
    }
    return true;
}

bool isHangulToken(const Token& token)
{
    // Kind::han alone is not enough, as tokens of that kind can hold other East Asian scripts.
    return token.isHan() && isAllHangulText(token.text);
}

} // namespace

// Identical lists give an empty list of hunks, which differs from nullopt for "too much changed".
// For A B C against A X C, prefix and suffix are 1, the middles are B and X, and the result is one
// hunk, {1,2} to {1,2}.
std::optional<Hunks> diffHunks(const QStringList& a, const QStringList& b)
{
    int prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    int suffix = 0;
    // Leaving out the prefix stops a string from being counted twice: for "x x" against "x" the
    // suffix stays 0 and the hunk is {1,2} to {1,1}.
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const int aCount = int(a.size()) - prefix - suffix;
    const int bCount = int(b.size()) - prefix - suffix;
    // Time and the saved rounds grow with the square of the number of edits, so the limit is
    // checked before the script is run.
    if (aCount + bCount > kDiffLimit)
        return std::nullopt;

    const EditScript script = shortestEditScript(a, b, prefix, aCount, bCount);
    Hunks hunks;
    int i = 0;
    int j = 0;
    while (i < aCount || j < bCount) {
        int iEnd = i;
        while (iEnd < aCount && script.removed[iEnd])
            ++iEnd;
        int jEnd = j;
        while (jEnd < bCount && script.inserted[jEnd])
            ++jEnd;
        // A removal and an insertion at the same place become one replacement. Unmarked positions
        // are matches, so both sides advance together.
        if (iEnd > i || jEnd > j) {
            hunks.append(Hunk{{prefix + i, prefix + iEnd}, {prefix + j, prefix + jEnd}});
            i = iEnd;
            j = jEnd;
        } else {
            ++i;
            ++j;
        }
    }
    return hunks;
}

// If 李再 became 黎在 as hunk {5,7}, the pair 再在 is confusable and the result is {5,6} and {6,7}, so
// the name can be judged without the homophone. Both sides need the same length of at least two
// tokens, or the first half would be empty or the tokens would not pair up.
Hunks splitConfusableTail(const Hunks& hunks, const Tokens& pasted, const Tokens& edited,
                          const QList<bool>& japanese)
{
    Hunks result;
    for (const Hunk& hunk : hunks) {
        const bool split =
            hunk.ra.size() >= 2 && hunk.ra.size() == hunk.rb.size() &&
            !japanese.value(hunk.ra.lo) && allHanOnly(pasted, hunk.ra) &&
            allHanOnly(edited, hunk.rb) &&
            confusablePairs().contains(pasted[hunk.ra.hi - 1].text + edited[hunk.rb.hi - 1].text);
        if (!split) {
            result.append(hunk);
            continue;
        }
        result.append(Hunk{{hunk.ra.lo, hunk.ra.hi - 1}, {hunk.rb.lo, hunk.rb.hi - 1}});
        result.append(Hunk{{hunk.ra.hi - 1, hunk.ra.hi}, {hunk.rb.hi - 1, hunk.rb.hi}});
    }
    return result;
}

QList<std::pair<int, int>> joinedKoreanSpaces(const Tokens& pasted, const Tokens& edited,
                                              const Hunks& hunks)
{
    QList<std::pair<int, int>> joins;
    Hunks bounds = hunks;
    // An empty hunk at the end makes the loop cover the stretch after the last change too.
    bounds.append(
        Hunk{{int(pasted.size()), int(pasted.size())}, {int(edited.size()), int(edited.size())}});
    int k = 0;
    int h = 0;
    for (const Hunk& hunk : bounds) {
        // Both tokens of a pair must lie before the hunk on both sides, so a space next to a
        // changed token is not reported here.
        for (; k + 1 < hunk.ra.lo && h + 1 < hunk.rb.lo; ++k, ++h) {
            const Token& first = pasted[k];
            const Token& second = pasted[k + 1];
            if (isHangulToken(first) && isHangulToken(second) &&
                first.range.end < second.range.start &&
                edited[h].range.end == edited[h + 1].range.start)
                joins.append({k, h});
        }
        k = hunk.ra.hi;
        h = hunk.rb.hi;
    }
    return joins;
}

} // namespace quillon::CorrectionRules
