/*
 * Builds a JSON record of how a dictated passage was edited, and saves it or clears the saved one.
 * make hands the draft to RecordBuilder, which tokenizes both versions, finds the dictated
 * passage, diffs the tokens, keeps the hunks that touch the passage and describes each with its
 * context and decisions. Excerpts and terms go through mask before they enter the record. If there
 * is no passage, no diff or no touching change, there is no record, and save then deletes the old
 * file.
 */
#include "learning/CorrectionRecord.h"

#include "learning/CharacterClasses.h"
#include "learning/EditAlignment.h"
#include "learning/ModelPairs.h"
#include "learning/RuleText.h"
#include "learning/SecretText.h"
#include "learning/Tokenizer.h"
#include "learning/WordForms.h"

#include "core/Files.h"
#include "core/IsoDate.h"

#include <QDir>
#include <QFile>

namespace quillon::CorrectionRecord {
namespace {

using namespace CorrectionRules;

constexpr int kContextTokens = 4;

QString excerpt(const Tokens& tokens, IndexRange range, const QString& source)
{
    if (range.isEmpty())
        return {};
    const int start = tokens[range.lo].range.start;
    // Masking comes before the cut, since a secret cut short might no longer be recognised.
    // Slicing the source keeps the original spacing between tokens.
    const QString masked = mask(source.mid(start, tokens[range.hi - 1].range.end - start));
    if (characterCount(masked) <= kMaxExcerptCharacters)
        return masked;
    return characters(masked).mid(0, kMaxExcerptCharacters).join(QString()) + u"…";
}

bool touchesPassage(const Hunk& hunk, IndexRange passage)
{
    if (!hunk.ra.isEmpty())
        return hunk.ra.lo < passage.hi && hunk.ra.hi > passage.lo;
    // An insertion has no width in the before text, so it must fall strictly inside. For passage
    // [2,6), one at 3 counts, but those at 2 and 6 lie outside.
    return passage.lo < hunk.ra.lo && hunk.ra.lo < passage.hi;
}

// Where a before-token index lands in the after text.
int mapIndex(int index, const Hunks& hunks, bool isEnd)
{
    // An index inside a replaced run has no exact counterpart, so it snaps to the run's edge. With
    // before [2,4) replaced by after [2,5), index 3 becomes 2 as a start and 5 as an end.
    for (const Hunk& hunk : hunks) {
        if (hunk.ra.isEmpty())
            continue;
        const bool holds = isEnd ? hunk.ra.lo < index && index < hunk.ra.hi
                                 : hunk.ra.lo <= index && index < hunk.ra.hi;
        if (holds)
            return isEnd ? hunk.rb.hi : hunk.rb.lo;
    }
    // Elsewhere the index moves by the size change of the hunks before it; in that example index 4
    // becomes 5. An insertion exactly at the index pushes a start along but not an end, so text
    // added at either edge stays out of the passage, as in touchesPassage.
    int shifted = index;
    for (const Hunk& hunk : hunks) {
        if (!hunk.ra.isEmpty() && hunk.ra.hi <= index)
            shifted += hunk.rb.size() - hunk.ra.size();
        else if (hunk.ra.isEmpty() && (isEnd ? hunk.ra.lo < index : hunk.ra.lo <= index))
            shifted += hunk.rb.size();
    }
    return shifted;
}

IndexRange clamped(IndexRange range, IndexRange bounds)
{
    // An empty range is returned untouched, so a pure insertion or deletion keeps its position.
    if (range.isEmpty())
        return range;
    const int lo = std::max(range.lo, bounds.lo);
    return {lo, std::max(lo, std::min(range.hi, bounds.hi))};
}

bool termFoundIn(const QStringList& term, const QStringList& words)
{
    for (int start = 0; start + term.size() <= words.size(); ++start) {
        bool matched = true;
        for (int i = 0; i < term.size() && matched; ++i) {
            const QString& word = words[start + i];
            const bool last = i == term.size() - 1;
            // The last word may carry a hyphenated tail: "new york" is found in "new york-based".
            // An empty term would match at once, so callers must rule it out.
            matched = word == term[i] || (last && word.startsWith(term[i] + u'-'));
        }
        if (matched)
            return true;
    }
    return false;
}

JsonArray strings(const QStringList& list)
{
    JsonArray array;
    for (const QString& item : list)
        array.push_back(item);
    return array;
}

// Holds the draft by reference, so the draft must outlive the builder. build sets both passages
// before it calls change, which clamps against them.
class RecordBuilder
{
public:
    explicit RecordBuilder(const Draft& draft)
        : m_draft(draft)
        , m_b(tokenize(draft.before))
        , m_a(tokenize(draft.after))
    {
    }

    std::optional<JsonObject> build()
    {
        const auto span = spokenSpan(m_draft.before, m_draft.chunks);
        if (!span)
            return std::nullopt;
        m_passage = passageOf(*span);
        if (m_passage.isEmpty())
            return std::nullopt;
        const auto hunks = diffHunks(tokenTexts(m_b), tokenTexts(m_a));
        if (!hunks)
            return std::nullopt;
        Hunks kept;
        for (const Hunk& hunk : *hunks) {
            if (touchesPassage(hunk, m_passage))
                kept.append(hunk);
        }
        if (kept.isEmpty())
            return std::nullopt;
        // All hunks are used here, not just the kept ones, because edits ahead of the passage
        // shift its place too. The max keeps the end from falling before the start.
        const int start = mapIndex(m_passage.lo, *hunks, false);
        m_afterPassage = IndexRange{start, std::max(start, mapIndex(m_passage.hi, *hunks, true))};

        JsonArray changes;
        // Only the first kMaxChanges changes are described; later ones are left out of the list.
        for (const Hunk& hunk : kept.mid(0, kMaxChanges))
            changes.push_back(change(hunk));
        return JsonObject{
            {QStringLiteral("version"), 1},
            {QStringLiteral("pasted_at"), isoDate(m_draft.info.pastedAt)},
            {QStringLiteral("settled_at"), isoDate(m_draft.settledAt)},
            {QStringLiteral("settled_by"), m_draft.info.settledBy},
            {QStringLiteral("confirmed"), m_draft.confirmed},
            {QStringLiteral("before"), excerpt(m_b, m_passage, m_draft.before)},
            {QStringLiteral("after"), excerpt(m_a, m_afterPassage, m_draft.after)},
            {QStringLiteral("changes"), std::move(changes)},
        };
    }

private:
    IndexRange passageOf(TextRange span) const
    {
        int first = -1;
        int end = -1;
        for (int i = 0; i < m_b.size(); ++i) {
            // A token must lie wholly within the span; one that is only partly covered is left
            // out. With no such token the range is empty, and build gives up.
            if (m_b[i].range.start >= span.start && m_b[i].range.end <= span.end) {
                first = first < 0 ? i : first;
                end = i + 1;
            }
        }
        return first < 0 ? IndexRange{} : IndexRange{first, end};
    }

    QString decision(const QString& term) const
    {
        // The draft may come without a decide callback, and every term then counts as ignored.
        return m_draft.decide ? m_draft.decide(term) : QStringLiteral("ignored");
    }

    JsonObject change(const Hunk& hunk) const
    {
        const IndexRange before = clamped(hunk.ra, m_passage);
        const IndexRange after = clamped(hunk.rb, m_afterPassage);
        // Context is taken from the before text on both sides and stops at the passage edges. For
        // passage [2,12) and change [4,5), it is tokens [2,4) and [5,9).
        JsonObject object{
            {QStringLiteral("before"), excerpt(m_b, before, m_draft.before)},
            {QStringLiteral("after"), excerpt(m_a, after, m_draft.after)},
            {QStringLiteral("context_before"),
             excerpt(m_b, {std::max(m_passage.lo, before.lo - kContextTokens), before.lo},
                     m_draft.before)},
            {QStringLiteral("context_after"),
             excerpt(m_b, {before.hi, std::min(m_passage.hi, before.hi + kContextTokens)},
                     m_draft.before)},
        };

        // Terms are looked for only in the words this change put in, so a term that extends into
        // unchanged text is not found.
        const QStringList words = tokenTexts(m_a.mid(after.lo, after.size()));
        QStringList found;
        for (const QString& term : m_draft.candidateTerms) {
            const QStringList termWords = tokenTexts(tokenize(term));
            if (!termWords.isEmpty() && termFoundIn(termWords, words))
                found.append(term);
        }
        // The first match in candidateTerms order gives the single decision. The full list is
        // added only when several terms match, in the same order as the terms.
        object.insert(QStringLiteral("decision"),
                      found.isEmpty() ? QStringLiteral("ignored") : decision(found.front()));
        if (!found.isEmpty()) {
            QStringList masked;
            // Only the written copy is masked; decide is given the term as it is, so that it can
            // be looked up.
            for (const QString& term : found)
                masked.append(mask(term));
            object.insert(QStringLiteral("terms"), strings(masked));
        }
        if (found.size() >= 2) {
            QStringList decisions;
            for (const QString& term : found)
                decisions.append(decision(term));
            object.insert(QStringLiteral("decisions"), strings(decisions));
        }
        return object;
    }

    const Draft& m_draft;
    Tokens m_b;
    Tokens m_a;
    IndexRange m_passage;
    IndexRange m_afterPassage;
};

} // namespace

QString mask(const QString& text)
{
    QString masked = text;
    const Tokens tokens = tokenize(text);
    // Replacing from the end keeps the ranges of earlier tokens valid, since "[redacted]" rarely
    // has the length of what it replaces.
    for (auto token = tokens.crbegin(); token != tokens.crend(); ++token) {
        if (token->isWord() && (looksLikeSecret(token->text) || isLongNumber(token->text)))
            masked.replace(token->range.start, token->range.length(), QStringLiteral("[redacted]"));
    }
    return masked;
}

std::optional<JsonObject> make(const Draft& draft)
{
    return RecordBuilder(draft).build();
}

void save(const std::optional<JsonObject>& record, const QString& dir)
{
    const QString path = QDir(dir).filePath(kFileName);
    if (!record) {
        // Removing the file keeps an earlier record from being taken for the result of this draft.
        QFile::remove(path);
        return;
    }
    const QByteArray bytes =
        writeJson(*record, {.sortedKeys = true, .pretty = true, .escapeSlashes = false});
    writeAtomically(path, bytes);
}

} // namespace quillon::CorrectionRecord
