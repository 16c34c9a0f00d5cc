/*
 * Marks the tokens two lists have in common and reports the rest as removed or inserted.
 * diffTokens strips the equal ends, then markCommon splits the middle recursively, using two
 * lcsRow passes to find where to cut the second list. All levels write into the same two flag
 * vectors through absolute indices, so no partial results need joining.
 */
#include "text/TokenDiff.h"

#include <algorithm>

namespace quillon {

namespace {

// A half-open range of indices into a token list: `end` itself is not part of it.
struct Span
{
    qsizetype begin;
    qsizetype end;
    qsizetype size() const { return end - begin; }
};

// LCS lengths of a[aSpan] against every prefix of b[bSpan], forwards or backwards.
std::vector<int> lcsRow(const QStringList& a, Span aSpan, const QStringList& b, Span bSpan,
                        bool backwards)
{
    // Entry k is the length for the first k tokens of the b span, or the last k when going
    // backwards. Two rows are enough, because each cell needs only the row above and its left
    // neighbour; entry 0 stays 0 in both.
    std::vector<int> previous(std::size_t(bSpan.size() + 1), 0);
    std::vector<int> current(previous.size(), 0);
    for (qsizetype x = 0; x < aSpan.size(); ++x) {
        const QString& token = backwards ? a.at(aSpan.end - 1 - x) : a.at(aSpan.begin + x);
        for (qsizetype y = 0; y < bSpan.size(); ++y) {
            const QString& other = backwards ? b.at(bSpan.end - 1 - y) : b.at(bSpan.begin + y);
            const auto k = std::size_t(y + 1);
            current[k] =
                token == other ? previous[k - 1] + 1 : std::max(previous[k], current[k - 1]);
        }
        std::swap(previous, current);
    }
    // The swap has moved the last finished row here.
    return previous;
}

void markCommon(const QStringList& a, Span aSpan, const QStringList& b, Span bSpan,
                std::vector<bool>& keptA, std::vector<bool>& keptB)
{
    if (aSpan.size() == 0 || bSpan.size() == 0)
        return;
    // One token can match at most once, so the first equal one is taken. This case also ends the
    // recursion: halving a single token would give an empty half and the same span again.
    if (aSpan.size() == 1) {
        for (qsizetype y = bSpan.begin; y < bSpan.end; ++y) {
            if (a.at(aSpan.begin) == b.at(y)) {
                keptA[std::size_t(aSpan.begin)] = true;
                keptB[std::size_t(y)] = true;
                return;
            }
        }
        return;
    }
    const qsizetype middle = aSpan.begin + aSpan.size() / 2;
    const auto forward = lcsRow(a, {aSpan.begin, middle}, b, bSpan, false);
    const auto backward = lcsRow(a, {middle, aSpan.end}, b, bSpan, true);
    qsizetype split = 0;
    int best = -1;
    for (qsizetype y = 0; y <= bSpan.size(); ++y) {
        // Joins the best match of a's first half with b's first y tokens and that of its second
        // half with the rest. For p q against q p q, the totals for y = 0 to 3 are 1, 1, 2, 1, so
        // b is cut after its second token. On a tie the earliest cut stays.
        const int total = forward[std::size_t(y)] + backward[std::size_t(bSpan.size() - y)];
        if (total > best) {
            best = total;
            split = y;
        }
    }
    markCommon(a, {aSpan.begin, middle}, b, {bSpan.begin, bSpan.begin + split}, keptA, keptB);
    markCommon(a, {middle, aSpan.end}, b, {bSpan.begin + split, bSpan.end}, keptA, keptB);
}

} // namespace

TokenDiff diffTokens(const QStringList& a, const QStringList& b)
{
    std::vector<bool> keptA(std::size_t(a.size()), false);
    std::vector<bool> keptB(std::size_t(b.size()), false);
    // Equal ends are common for free; only the middle needs the quadratic work.
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a.at(prefix) == b.at(prefix)) {
        keptA[std::size_t(prefix)] = keptB[std::size_t(prefix)] = true;
        ++prefix;
    }
    qsizetype suffix = 0;
    // Subtracting the prefix keeps a token from being counted at both ends. For x against x x, the
    // prefix takes the only x of the first list, the suffix stays 0, and the second x is reported
    // as inserted.
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a.at(a.size() - 1 - suffix) == b.at(b.size() - 1 - suffix)) {
        keptA[std::size_t(a.size() - 1 - suffix)] = keptB[std::size_t(b.size() - 1 - suffix)] =
            true;
        ++suffix;
    }
    markCommon(a, {prefix, a.size() - suffix}, b, {prefix, b.size() - suffix}, keptA, keptB);
    TokenDiff diff;
    diff.removed.reserve(keptA.size());
    diff.inserted.reserve(keptB.size());
    for (const bool kept : keptA)
        diff.removed.push_back(!kept);
    for (const bool kept : keptB)
        diff.inserted.push_back(!kept);
    return diff;
}

} // namespace quillon
