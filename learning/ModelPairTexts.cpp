/*
 * Judges whether a text may form half of a pair, finds the stretch of pasted text that was spoken,
 * and matches terms token by token. Apart from two constant regular expressions, nothing is kept
 * between calls. Term matching takes two steps: termTokenLists cuts the terms with tokenize, then
 * containsTerm slides each list over a run of token texts, so the run should come from the same
 * tokenizer.
 */
#include "learning/ModelPairs.h"

#include "learning/CharacterClasses.h"
#include "learning/CorrectionTables.h"
#include "learning/RuleText.h"
#include "learning/Tokenizer.h"
#include "learning/WordForms.h"

#include "core/Text.h"

#include <unicode/uchar.h>

// The text tests around the model pairs: what fits the backend, what looks like an address,
// and how terms are matched against runs of tokens.
namespace quillon::CorrectionRules {
namespace {

constexpr int kServerTextLimit = 80;
constexpr int kServerWordRuns = 4;
constexpr int kServerCJKCharacters = 15;

bool isServerCJK(char32_t c)
{
    using namespace text::blocks;
    return text::inAnyBlock(c, {kCjkRadicals, kCjkSymbols, kKana, kCjkStrokes, kKanaExtension,
                                kEnclosedCjk, kCjkCompatibility, kHanExtensionA, kHanUnified,
                                kHanCompatibility, kCjkCompatibilityForms, kHalfwidthPunctuation,
                                kHalfwidthKatakana, kKanaSupplements,
                                kEnclosedIdeographicSupplement, kIdeographicPlanes});
}

bool isLetterMarkOrNumber(char32_t c)
{
    const uint32_t mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    return (U_GET_GC_MASK(UChar32(c)) & mask) != 0;
}

// Reads run[position + i] unchecked, so position + term.size() must not exceed run.size(); the
// loop bound in containsTerm guarantees that.
bool termMatchesAt(const QStringList& run, int position, const QStringList& term)
{
    for (int i = 0; i < term.size(); ++i) {
        const QString& token = run[position + i];
        if (text::canonicallyEqual(token, term[i]))
            continue;
        // Only the last token of a term may carry an ending; a mismatch in an earlier token
        // rejects this position.
        if (i != term.size() - 1 || !matchesWithEnding(token, term[i]))
            return false;
    }
    return true;
}

} // namespace

// Counts runs of letters, marks and digits, where a CJK character or any other character ends a
// run. "use Qt's API now" has five runs (use, Qt, s, API, now) and is refused; at most 14 CJK
// characters pass. The length limit is in UTF-16 units.
bool fitsServer(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > kServerTextLimit)
        return false;
    int cjk = 0;
    int runs = 0;
    bool open = false;
    for (char32_t c : scalars(trimmed)) {
        if (isServerCJK(c)) {
            ++cjk;
            open = false;
        } else if (isLetterMarkOrNumber(c)) {
            runs += open ? 0 : 1;
            open = true;
        } else {
            open = false;
        }
    }
    return runs <= kServerWordRuns && cjk < kServerCJKCharacters;
}

bool looksLikeDomain(const QString& text)
{
    // Text without a letter, such as "3.14", is also answered with true, so it never becomes a
    // pair.
    if (text.contains(u'@') || !hasLetter(text))
        return true;
    const QString lower = lowercased(text);
    if (lower.contains(u"://") || lower.startsWith(u"www.") || lower.contains(u" www."))
        return true;
    static const text::Regex knownEnding(QStringLiteral(
        "[a-z0-9-]\\.(com|net|org|io|ai|dev|app|co|cn|me|info|xyz|gov|edu|so|sh|ly|tv|us|uk|de|jp)"
        "(?![a-z0-9])"));
    static const text::Regex withPath(QStringLiteral("[a-z0-9-]\\.[a-z]{2,}/[^\\s]"));
    return knownEnding.contains(lower) || withPath.contains(lower);
}

bool hasControlCharacters(const QString& text)
{
    // Tabs and line breaks are control characters and count too. The direction marks, embeddings
    // and isolates are format characters in Unicode, which the category test misses, so they are
    // listed by code point.
    for (char32_t c : scalars(text)) {
        const int8_t category = u_charType(UChar32(c));
        if (category == U_CONTROL_CHAR || category == U_LINE_SEPARATOR ||
            category == U_PARAGRAPH_SEPARATOR)
            return true;
        if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
            c == 0x200F || c == 0x061C)
            return true;
    }
    return false;
}

std::optional<TextRange> spokenSpan(const QString& text, const QStringList& chunks)
{
    std::optional<TextRange> span;
    int searchEnd = int(text.size());
    // Walking backwards ties repeated text to the right occurrence. For "ab cd ab" with chunks
    // "ab", "cd", the match of "cd" at 3 limits the search for "ab" to offset 1, giving 0 to 5 and
    // leaving out the final "ab".
    for (auto chunk = chunks.crbegin(); chunk != chunks.crend(); ++chunk) {
        if (characterCount(*chunk) < 2)
            continue;
        const int from = searchEnd - int(chunk->size());
        // A negative start would make lastIndexOf count from the end of the text, so it is treated
        // as not found and the whole text is searched instead.
        int at = from < 0 ? -1 : int(text.lastIndexOf(*chunk, from));
        if (at < 0)
            at = int(text.lastIndexOf(*chunk));
        if (at < 0)
            continue;
        const TextRange found{at, at + int(chunk->size())};
        span = span ? TextRange{std::min(span->start, found.start), std::max(span->end, found.end)}
                    : found;
        searchEnd = std::min(searchEnd, found.start);
    }
    if (span && span->isEmpty())
        return std::nullopt;
    return span;
}

QList<std::optional<int>> hunkOfToken(int editedCount, const Hunks& hunks)
{
    QList<std::optional<int>> map(editedCount);
    for (int n = 0; n < hunks.size(); ++n) {
        // A hunk that only deletes has an empty edited side and marks no token.
        for (int i = hunks[n].rb.lo; i < hunks[n].rb.hi && i < editedCount; ++i)
            map[i] = n;
    }
    return map;
}

bool isPlainHanToken(const Tokens& tokens, int index)
{
    // Out-of-range indexes answer false, which lets callers probe the neighbours of the first and
    // last token.
    if (index < 0 || index >= tokens.size())
        return false;
    const Token& token = tokens[index];
    if (!token.isHan() || token.text == u"々")
        return false;
    const QList<char32_t> list = scalars(token.text);
    return std::all_of(list.begin(), list.end(), isHanScalar);
}

bool startsWithFunctionCharacter(const Tokens& tokens, int index)
{
    // The index is not checked here; callers must pass a valid one.
    const QStringList chars = characters(tokens[index].text);
    return !chars.isEmpty() && chineseFunctionCharacters().contains(chars.front());
}

QList<QStringList> termTokenLists(const QSet<QString>& terms)
{
    QList<QStringList> lists;
    for (const QString& term : terms) {
        const QStringList texts = tokenTexts(tokenize(term));
        // An empty list would match at any position in containsTerm, so terms that yield no tokens
        // are dropped.
        if (!texts.isEmpty())
            lists.append(texts);
    }
    return lists;
}

bool containsTerm(const QStringList& run, const QList<QStringList>& terms)
{
    for (const QStringList& term : terms) {
        for (int position = 0; position + term.size() <= run.size(); ++position) {
            if (termMatchesAt(run, position, term))
                return true;
        }
    }
    return false;
}

} // namespace quillon::CorrectionRules
