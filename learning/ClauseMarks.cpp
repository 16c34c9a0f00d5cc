/*
 * Finds the dictated chunks in a text, splits them into clauses and labels each clause by
 * language, then answers questions about tokens from those labels. clauseMarks does the main work:
 * clausesOf cuts a chunk at clause punctuation, clauseKind labels each piece, and the results land
 * in lists that run parallel to the tokens. The coverage tests read the clause ids from those
 * lists, so they must be given the same token list the marks were made from. An id of -1 means the
 * token belongs to no clause.
 */
#include "learning/ClauseMarks.h"
#include "core/Text.h"

#include "learning/CharacterClasses.h"
#include "learning/CorrectionTables.h"
#include "learning/RuleText.h"

namespace quillon::CorrectionRules {
namespace {

bool isSentenceParticle(char32_t c)
{
    return QStringView(u"ねよなわのかさぞぜ").toUcs4().contains(c);
}

// The last occurrence of `needle` that ends at or before `searchEnd`, or -1.
int lastOccurrenceBefore(const QString& text, const QString& needle, int searchEnd)
{
    const int from = searchEnd - int(needle.size());
    // The match must end by searchEnd: with searchEnd 10 and a needle of 4, it may start at 6 at
    // the latest. A negative start is caught because lastIndexOf would count it from the end of
    // the text.
    return from < 0 ? -1 : int(text.lastIndexOf(needle, from));
}

struct Clause
{
    TextRange range;
    ClauseKind kind;
};

QList<Clause> clausesOf(const QString& text, TextRange found)
{
    QList<Clause> clauses;
    int start = found.start;
    auto close = [&](int end) {
        const TextRange range{start, end};
        clauses.append({range, clauseKind(QStringView(text).mid(range.start, range.length()))});
    };
    const QString stretch = slice(text, found);
    for (const TextRange& ch : characterRanges(stretch)) {
        // The punctuation falls between clauses and belongs to none. Two marks in a row, or one at
        // the end, leave an empty clause that is neutral but still uses up an id. Offsets in the
        // stretch are relative, so found.start is added.
        if (!clausePunctuation().contains(slice(stretch, ch)))
            continue;
        close(found.start + ch.start);
        start = found.start + ch.end;
    }
    close(found.end);
    return clauses;
}

} // namespace

ClauseKind clauseKind(QStringView stretch)
{
    int hiragana = 0;
    char32_t lastHiragana = 0;
    char32_t lastNonSpace = 0;
    for (char32_t c : scalars(stretch)) {
        if (isWhiteSpaceScalar(c))
            continue;
        // One Chinese-only character decides the clause, whatever hiragana came before it.
        if (chineseOnlyCharacters().contains(c))
            return ClauseKind::chinese;
        if (isHiragana(c)) {
            ++hiragana;
            lastHiragana = c;
        }
        lastNonSpace = c;
    }
    if (hiragana == 0)
        return ClauseKind::neutral;
    // A single closing particle is not enough to call a clause Japanese: "元気ね" stays neutral,
    // while "元気だ" is Japanese because だ is not in the list. Skipping white space above keeps a
    // trailing space from hiding the particle.
    if (hiragana == 1 && lastHiragana == lastNonSpace && isSentenceParticle(lastHiragana))
        return ClauseKind::neutral;
    return ClauseKind::japanese;
}

ClauseMarks clauseMarks(const Tokens& tokens, const QString& text, const QStringList& chunks)
{
    ClauseMarks marks;
    marks.inChunk = QList<bool>(tokens.size(), false);
    marks.japanese = QList<bool>(tokens.size(), false);
    marks.clauseIds = QList<int>(tokens.size(), -1);
    int clauseCounter = 0;
    int searchEnd = int(text.size());

    // Chunks are matched from last to first, each ending before the one just found, so repeated
    // text gets separate places. In "好的 好的" with two equal chunks, the last takes offset 3 and the
    // first takes 0.
    for (auto chunk = chunks.crbegin(); chunk != chunks.crend(); ++chunk) {
        if (characterCount(*chunk) < 2)
            continue;
        int at = lastOccurrenceBefore(text, *chunk, searchEnd);
        // A chunk that is not found before the limit may match anywhere. It can then overlap an
        // earlier match, in which case its ids and language replace the ones already set.
        if (at < 0)
            at = int(text.lastIndexOf(*chunk));
        if (at < 0)
            continue;
        const TextRange found{at, at + int(chunk->size())};
        const QList<Clause> clauses = clausesOf(text, found);
        bool anyJapanese = false;
        bool anyChinese = false;
        for (const Clause& clause : clauses) {
            anyJapanese = anyJapanese || clause.kind == ClauseKind::japanese;
            anyChinese = anyChinese || clause.kind == ClauseKind::chinese;
        }
        // Neutral clauses count as Japanese when their chunk has a Japanese clause and no Chinese
        // one.
        const bool japaneseLed = anyJapanese && !anyChinese;

        for (int t = 0; t < tokens.size(); ++t) {
            const TextRange range = tokens[t].range;
            if (range.start < found.start || range.end > found.end)
                continue;
            marks.inChunk[t] = true;
            for (int c = 0; c < clauses.size(); ++c) {
                const Clause& clause = clauses[c];
                // The token's start picks the clause. A clause punctuation token starts in none,
                // so it keeps id -1 although it is marked as in the chunk.
                if (clause.range.start > range.start || clause.range.end <= range.start)
                    continue;
                marks.clauseIds[t] = clauseCounter + c;
                marks.japanese[t] = clause.kind == ClauseKind::japanese ||
                                    (clause.kind == ClauseKind::neutral && japaneseLed);
                break;
            }
        }
        // Advancing by the clause count keeps ids distinct between chunks.
        clauseCounter += int(clauses.size());
        // The limit only moves back, because a fallback match may lie after it.
        searchEnd = std::min(searchEnd, found.start);
    }
    return marks;
}

bool allCJKTokens(const Tokens& tokens, int first, int end)
{
    for (int i = first; i < end; ++i) {
        if (!tokens[i].isHan() || !isCJKScriptText(tokens[i].text))
            return false;
    }
    return true;
}

bool allKanaTokens(const Tokens& tokens)
{
    for (const Token& token : tokens) {
        if (!token.isHan() || !isPhoneticText(token.text))
            return false;
    }
    return true;
}

bool isKanaRun(int first, int end, const Tokens& tokens, int exempt)
{
    for (int i = first; i < end; ++i) {
        if (!tokens[i].isHan() || !isPhoneticText(tokens[i].text))
            return false;
        // Each token must begin where the previous one ends, so a space breaks the run. The exempt
        // token skips this test, and token 0 passes only when it is exempt.
        if (i != exempt && (i == 0 || tokens[i - 1].range.end != tokens[i].range.start))
            return false;
    }
    return true;
}

bool coversClause(const Tokens& tokens, int first, int end, const QList<int>& clauseIds)
{
    if (end <= first || end > tokens.size())
        return false;
    // Only the first token's clause is examined. The run covers it when every token with that id
    // outside the run is punctuation.
    const int id = clauseIds[first];
    if (id == -1)
        return false;
    for (int i = 0; i < tokens.size(); ++i) {
        if (i >= first && i < end)
            continue;
        if (clauseIds[i] == id && !tokens[i].isPunct())
            return false;
    }
    return true;
}

bool clauseHasNoOtherWords(int first, int end, int innerFirst, int innerEnd,
                           const QList<int>& clauseIds, int clauseId, const Tokens& tokens)
{
    // Same idea as coversClause, but limited to [first, end), with the inner run left out and the
    // clause id chosen by the caller.
    for (int i = first; i < end; ++i) {
        if (i >= innerFirst && i < innerEnd)
            continue;
        if (clauseIds[i] == clauseId && !tokens[i].isPunct())
            return false;
    }
    return true;
}

TextRange lineRange(TextRange range, const QString& text)
{
    int start = range.start;
    // The line breaks at both ends stay outside, and a range that spans several lines keeps them
    // all.
    while (start > 0 && !quillon::text::isLineBreak(text[start - 1].unicode()))
        --start;
    int end = range.end;
    while (end < text.size() && !quillon::text::isLineBreak(text[end].unicode()))
        ++end;
    return {start, end};
}

bool startsSentence(const Tokens& tokens, int index, const QString& text)
{
    if (index <= 0)
        return true;
    const Token& previous = tokens[index - 1];
    const int gapStart = previous.range.end;
    // A line break in the gap starts a sentence even without punctuation before it.
    if (hasLineBreak(QStringView(text).mid(gapStart, tokens[index].range.start - gapStart)))
        return true;
    return previous.isPunct() && previous.text.size() == 1 &&
           QStringView(u".!?。！？:：").contains(previous.text.front());
}

} // namespace quillon::CorrectionRules
