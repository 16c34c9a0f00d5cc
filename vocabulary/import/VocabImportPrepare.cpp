/*
 * Turns raw scan entries into a numbered candidate list and later writes chosen terms back.
 * prepare sends each entry through a fixed series of checks; the first one that stops it decides
 * whether it is counted (too long, already known, over the cap) or dropped silently. Duplicates
 * are found by caseKey, so variants in case or Unicode composition are one term. merge cleans and
 * checks its terms again instead of relying on prepare, and it reads the vocabulary through
 * vocabularyTarget() both before and after adding.
 */
#include "vocabulary/import/VocabImportPrepare.h"

#include "core/Text.h"
#include "vocabulary/import/VocabImportTarget.h"
#include "vocabulary/import/VocabImportText.h"

#include <QSet>

#include <unicode/uchar.h>

namespace quillon::VocabImport {

namespace {

constexpr int kMaxSuggestedLength = 40;
constexpr int kMaxSuggestedWords = 4;
// Text without spaces is one word to wordCount, so this separate limit is what keeps a whole
// Chinese or Japanese sentence from being suggested.
constexpr int kMaxSuggestedCjk = 12;

const QString kSentenceEnds = QStringLiteral(".!?。！？…");
const QString kListMarks = QStringLiteral(",;，；。！？、：");

const text::Regex& controlRuns()
{
    static const text::Regex pattern(QStringLiteral("[\\r\\n\\t]+"));
    return pattern;
}

int wordCount(const QString& text)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool separator = isWhiteSpace(c.unicode()) || isLineBreak(c.unicode());
        // A word is counted at its first character, so repeated separators add nothing: "a  b"
        // gives 2, an empty text 0.
        if (!separator && !inWord)
            ++count;
        inWord = !separator;
    }
    return count;
}

bool containsAnyOf(const QString& text, const QString& characters)
{
    for (const QChar c : characters) {
        if (text.contains(c))
            return true;
    }
    return false;
}

QSet<QString> caseKeys(const QStringList& texts)
{
    QSet<QString> keys;
    for (const QString& text : texts)
        keys.insert(caseKey(text));
    return keys;
}

} // namespace

bool isWrittenText(const QString& text)
{
    // Unpaired surrogates become U+FFFD on the way to scalars, and so are refused with it.
    for (const uint scalar : text.toUcs4()) {
        const UChar32 c = UChar32(scalar);
        // The control category includes tab and line breaks, so "a", tab, "b" is refused here
        // unless cleaned() has first made it "a b".
        if (c == 0xFFFD || u_charType(c) == U_CONTROL_CHAR ||
            u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT))
            return false;
    }
    return true;
}

QString cleaned(const QString& text)
{
    QString result = controlRuns().replaceAll(text, u" ");
    result.remove(QChar(0x200B));
    // Trimming comes last because the steps before it can leave spaces at the ends, as when a
    // closing line break has just become one.
    return trimmedForParsing(result);
}

Prepared prepare(const QList<Entry>& entries, int snippets, const QStringList& terms,
                 const std::optional<QString>& source)
{
    const QSet<QString> known = caseKeys(terms);
    const std::optional<QString> sourceKey =
        source ? std::optional(caseKey(*source)) : std::nullopt;
    QSet<QString> seen;
    Prepared prepared;
    for (const Entry& entry : entries) {
        const QString term = cleaned(entry.term);
        if (term.isEmpty() || !isWrittenText(term))
            continue;
        const QString key = caseKey(term);
        if (sourceKey && key == *sourceKey)
            continue;
        // Measured before the duplicate check, so an overlong term that occurs twice adds 2 to
        // tooLong.
        if (text::graphemeCount(term) > kMaxTermLength) {
            ++prepared.tooLong;
            continue;
        }
        if (seen.contains(key))
            continue;
        // Recorded before the known and cap checks, so each distinct term is counted once there:
        // with "Qt" known, the entries "Qt" and "qt" give already = 1. The first spelling wins,
        // and a later duplicate's original is not looked at.
        seen.insert(key);
        if (known.contains(key)) {
            ++prepared.already;
            continue;
        }
        if (prepared.candidates.size() >= kMaxCandidates) {
            // The loop goes on past the cap so that the counters cover all entries.
            ++prepared.more;
            continue;
        }
        std::optional<QString> original;
        if (entry.original) {
            const QString cleanedOriginal = cleaned(*entry.original);
            if (!cleanedOriginal.isEmpty() && isWrittenText(cleanedOriginal) &&
                caseKey(cleanedOriginal) != key)
                original = cleanedOriginal;
        }
        // The size is read before the append, so the numbers run from 0 without gaps and equal the
        // list positions.
        prepared.candidates.append(
            Candidate{int(prepared.candidates.size()), term, original, isSuggested(term)});
    }
    prepared.snippets = snippets;
    // Counts the raw entries, including those dropped silently, so it can exceed the sum of the
    // other figures.
    prepared.total = int(entries.size()) + snippets;
    return prepared;
}

bool isSuggested(const QString& term)
{
    if (text::graphemeCount(term) > kMaxSuggestedLength)
        return false;
    if (wordCount(term) > kMaxSuggestedWords)
        return false;
    const auto characters = text::graphemes(term);
    if (characters.empty())
        return false;
    const QStringView last = characters.back();
    // Only the last character is tested here, so "Node.js" can be suggested while "Done." cannot.
    if (last.size() == 1 && kSentenceEnds.contains(last[0]))
        return false;
    if (containsAnyOf(term, kListMarks))
        return false;
    // Counted in scalars because a rare ideograph outside the basic plane takes two UTF-16 units.
    return cjkScalars(term).toUcs4().size() <= kMaxSuggestedCjk;
}

QString cjkScalars(const QString& text)
{
    QString result;
    for (const uint scalar : text.toUcs4()) {
        const bool kana = text::blocks::kKana.contains(scalar);
        const bool hangul = text::blocks::kHangulSyllables.contains(scalar);
        if (kana || hangul || u_hasBinaryProperty(UChar32(scalar), UCHAR_IDEOGRAPHIC)) {
            const char32_t c = char32_t(scalar);
            result.append(QString::fromUcs4(&c, 1));
        }
    }
    return result;
}

int room()
{
    const VocabularyLists lists = vocabularyTarget().lists();
    const QSet<QString> automatic(lists.automatic.begin(), lists.automatic.end());
    qsizetype manual = 0;
    for (const QString& term : lists.terms) {
        if (!automatic.contains(term))
            ++manual;
    }
    // Must not go below 0: merge passes this to mid(), where a length of -1 would mean the whole
    // list.
    return int(std::max<qsizetype>(0, kMaxManualTerms - manual));
}

int merge(const QStringList& terms)
{
    QSet<QString> present = caseKeys(vocabularyTarget().lists().terms);
    QStringList taken;
    for (const QString& term : terms) {
        // Cut before the key is made, so two long terms that agree up to the limit are taken as
        // one.
        const QString cut = text::cutGraphemes(cleaned(term), kMaxTermLength);
        const QString key = caseKey(cut);
        if (cut.isEmpty() || !isWrittenText(cut) || present.contains(key))
            continue;
        present.insert(key);
        taken.append(cut);
    }
    // The room is applied after duplicates are gone, so they use up no places; the earlier terms
    // win.
    taken = taken.mid(0, room());
    if (taken.isEmpty())
        return 0;
    vocabularyTarget().addManual(taken);
    // Read back because the vocabulary applies its own rules when adding; the result counts what
    // it really holds.
    const QSet<QString> after = caseKeys(vocabularyTarget().lists().terms);
    return int(std::count_if(taken.begin(), taken.end(),
                             [&](const QString& term) { return after.contains(caseKey(term)); }));
}

} // namespace quillon::VocabImport
