/*
 * Keeps the rules between the vocabulary's lists: the terms, the markers naming the learned ones,
 * the tentative and once-seen entries, and the rejected words. Operations that change them read a
 * snapshot from the store, work on copies and write the results back. Entries are compared through
 * keys, either exact up to Unicode normalisation or ignoring case too. A term without a marker
 * counts as manual and is not evicted to make room. The records addLearned returns are what
 * removeLearned needs to undo it.
 */
#include "vocabulary/Vocabulary.h"

#include "core/Text.h"

#include <QSet>

#include <algorithm>
#include <mutex>

namespace quillon::Vocabulary {

namespace {

std::mutex g_userStoreLock;
std::shared_ptr<VocabularyStore> g_userStore; // guarded by g_userStoreLock; made on first use

// The form two strings share when they are exactly equal (canonically equivalent).
QString exactKey(const QString& text)
{
    return text::nfc(text);
}

// The form two strings share when they are equal ignoring case.
QString caseKey(const QString& text)
{
    return text::nfc(text::rootLower(text));
}

// The key function decides what counts as equal; entries that share a key collapse into one.
QSet<QString> keys(const QStringList& list, QString (*key)(const QString&))
{
    QSet<QString> out;
    for (const QString& entry : list)
        out.insert(key(entry));
    return out;
}

bool holdsExactly(const QStringList& list, const QString& entry)
{
    const QString key = exactKey(entry);
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const QString& item) { return exactKey(item) == key; });
}

// Drops every entry equal to the given one, not just the first.
QStringList withoutExactly(const QStringList& list, const QString& entry)
{
    const QString key = exactKey(entry);
    QStringList out;
    for (const QString& item : list) {
        if (exactKey(item) != key)
            out.append(item);
    }
    return out;
}

// The markers that still name a term of the list.
QStringList markersIn(const QStringList& markers, const QStringList& terms)
{
    const QSet<QString> termKeys = keys(terms, exactKey);
    QStringList out;
    for (const QString& marker : markers) {
        if (termKeys.contains(exactKey(marker)))
            out.append(marker);
    }
    return out;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (quillon::text::isLineBreak(text.at(i).unicode())) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    // The rest after the last break is added even when empty, so the result has at least one line;
    // parseList drops the empty ones.
    lines.append(text.mid(start));
    return lines;
}

// Compares the characters as they stand, without a key, so the caller has to lower the term first.
bool endsWithPairOf(const QString& entry, const QString& loweredTerm)
{
    return entry.endsWith(kPairSeparator + loweredTerm);
}

} // namespace

// ---- references ----

std::shared_ptr<VocabularyStore> store()
{
    // Checked before the lock, so while a replacement is active the user's store is not even
    // created.
    if (std::shared_ptr<VocabularyStore> replacement = ScopedStore::active())
        return replacement;
    std::lock_guard lock(g_userStoreLock);
    if (!g_userStore)
        g_userStore = VocabularyStore::shared();
    return g_userStore;
}

std::shared_ptr<platform::Defaults> defaults()
{
    if (std::shared_ptr<platform::Defaults> replacement = ScopedDefaults::active())
        return replacement;
    return platform::settings();
}

// ---- operations ----

QStringList terms()
{
    const VocabularyLists lists = store()->lists();
    const QSet<QString> tentative = keys(lists.tentative, exactKey);
    QStringList out;
    for (const QString& term : lists.terms) {
        if (!tentative.contains(exactKey(term)))
            out.append(term);
    }
    return out;
}

// Turns text with one term per line into a clean list, keeping the order and the first spelling of
// each term: "Ada", "ada", an empty line and "Bob" give "Ada" and "Bob".
QStringList parseList(const QString& text)
{
    QStringList out;
    QSet<QString> taken;
    for (const QString& line : splitLines(text)) {
        // Trimming comes first so that indentation does not use up the permitted length.
        const QString piece = text::cutGraphemes(text::trimSpacesAndTabs(line), kMaxTermLength);
        if (piece.isEmpty())
            continue;
        const QString key = caseKey(piece);
        if (taken.contains(key))
            continue;
        taken.insert(key);
        out.append(piece);
        if (out.size() == kMaxTerms)
            break;
    }
    return out;
}

void addManual(const QStringList& words)
{
    const VocabularyLists lists = store()->lists();
    // A learned term that the user adds by hand becomes a manual term.
    const QSet<QString> wordKeys = keys(words, caseKey);
    // Matching ignores case, so adding "ada" by hand makes a learned "Ada" manual while its
    // spelling in the list stays.
    QStringList markers;
    for (const QString& marker : lists.automatic) {
        if (!wordKeys.contains(caseKey(marker)))
            markers.append(marker);
    }
    const QSet<QString> termKeys = keys(lists.terms, caseKey);
    QStringList fresh;
    for (const QString& word : words) {
        if (!termKeys.contains(caseKey(word)))
            fresh.append(word);
    }
    QStringList terms = lists.terms;
    // Were the limit 5, 4 terms and 3 fresh words would give an excess of 2, so up to two learned
    // terms make way.
    for (qsizetype excess = terms.size() + fresh.size() - kMaxTerms; excess > 0; --excess) {
        // Learned terms are appended, so the first marked one from the front is the oldest.
        const auto oldestLearned =
            std::find_if(terms.cbegin(), terms.cend(),
                         [&](const QString& term) { return holdsExactly(markers, term); });
        // Only manual terms are left. The list stays too long, and parseList below cuts it at the
        // limit, dropping words from the end.
        if (oldestLearned == terms.cend())
            break;
        // A copy, because terms is reassigned on the next line while the iterator still points
        // into it.
        const QString evicted = *oldestLearned;
        terms = withoutExactly(terms, evicted);
        markers = withoutExactly(markers, evicted);
    }
    // The existing terms go first, so they keep their spelling and places, and the new words are
    // the ones to fall off at the limit.
    const QStringList cleaned = parseList((terms + fresh).join(u'\n'));
    store()->setTerms(cleaned);
    // Filtering against the cleaned list drops the markers of terms that did not survive it.
    store()->setAuto(markersIn(markers, cleaned));
    unreject(words);
}

LearnedResult addLearned(const QStringList& candidates, const QStringList& protecting)
{
    QStringList accepted;
    QSet<QString> acceptedKeys;
    for (const QString& candidate : candidates) {
        // A proper candidate comes back from parseList as its own trimmed text; any difference
        // shows that it was cut or split.
        const QStringList parsed = parseList(candidate);
        // Longer than 60 characters, or spanning lines: not a term.
        if (parsed.isEmpty() || parsed.constFirst() != text::trimSpacesAndTabs(candidate))
            continue;
        const QString key = caseKey(parsed.constFirst());
        if (acceptedKeys.contains(key))
            continue;
        acceptedKeys.insert(key);
        accepted.append(parsed.constFirst());
    }
    // Neither this call's words nor the protected ones are ever evicted.
    const QSet<QString> guard = acceptedKeys | keys(protecting, caseKey);

    const VocabularyLists lists = store()->lists();
    QStringList terms = lists.terms;
    QStringList markers = markersIn(lists.automatic, lists.terms);
    const QStringList& seenOnce = lists.seenOnce;

    LearnedResult result;
    for (const QString& term : accepted) {
        // The keys are built afresh each time because the loop adds and evicts terms. A term
        // already present is reported in inList but gets no record, so an undo leaves it alone.
        if (keys(terms, caseKey).contains(caseKey(term))) {
            result.inList.append(term);
            continue;
        }
        // The record keeps the sightings as they were before this call, since they are erased
        // below and removeLearned has to bring them back.
        LearnedAdd record{.term = term};
        const QString lowered = text::rootLower(term);
        record.wasSeen = holdsExactly(seenOnce, lowered);
        for (const QString& entry : seenOnce) {
            if (endsWithPairOf(entry, lowered))
                record.seenPairs.append(entry);
        }
        if (terms.size() >= kMaxTerms) {
            const auto victim = std::find_if(terms.cbegin(), terms.cend(), [&](const QString& t) {
                return holdsExactly(markers, t) && !guard.contains(caseKey(t));
            });
            // The list is full and nothing may be evicted: the term is skipped and appears in
            // neither inList nor added.
            if (victim == terms.cend())
                continue;
            // Position and text are saved before removeAt invalidates the iterator. With a limit
            // of 3 and a list of A, b, c where b and c are learned, adding d records b at position
            // 1 and leaves A, c, d.
            record.evictedAt = victim - terms.cbegin();
            record.evicted = *victim;
            terms.removeAt(record.evictedAt);
            markers = withoutExactly(markers, *record.evicted);
        }
        terms.append(term);
        markers.append(term);
        result.inList.append(term);
        result.added.push_back(std::move(record));
    }
    store()->setTerms(terms);
    store()->setAuto(markers);

    // Once a term is in the vocabulary, its single sightings and the pair sightings that led to
    // it are forgotten.
    QStringList inListLowered;
    for (const QString& term : result.inList)
        inListLowered.append(text::rootLower(term));
    const auto settled = [&](const QString& entry) {
        return std::any_of(inListLowered.cbegin(), inListLowered.cend(), [&](const QString& z) {
            return exactKey(entry) == exactKey(z) || endsWithPairOf(entry, z);
        });
    };
    // The store is written only when some sighting is to be forgotten.
    if (std::any_of(seenOnce.cbegin(), seenOnce.cend(), settled)) {
        QStringList kept = seenOnce;
        kept.removeIf(settled);
        store()->setSeenOnce(kept);
    }
    return result;
}

// Undoes addLearned's records from last to first, because each saved position refers to the list
// as it stood at that addition. From A, c, d, undoing d removes it and puts b back at position 1,
// giving A, b, c again.
QStringList removeLearned(const std::vector<LearnedAdd>& records)
{
    const VocabularyLists lists = store()->lists();
    QStringList terms = lists.terms;
    QStringList markers = markersIn(lists.automatic, lists.terms);
    QStringList seenOnce = lists.seenOnce;
    QStringList removed;
    for (auto record = records.crbegin(); record != records.crend(); ++record) {
        const auto at = std::find_if(terms.cbegin(), terms.cend(), [&](const QString& t) {
            return exactKey(t) == exactKey(record->term);
        });
        // A term the user has since made manual, or that is gone, is left alone.
        if (at != terms.cend() && holdsExactly(markers, record->term)) {
            terms.removeAt(at - terms.cbegin());
            markers = withoutExactly(markers, record->term);
            // Prepending while walking backwards returns the removed terms in the order of the
            // records.
            removed.prepend(record->term);
        }
        const QString lowered = text::rootLower(record->term);
        // Sightings are restored even when the term itself was left in place.
        if (record->wasSeen && !holdsExactly(seenOnce, lowered))
            seenOnce.append(lowered);
        for (const QString& pair : record->seenPairs) {
            if (!holdsExactly(seenOnce, pair))
                seenOnce.append(pair);
        }
        // An evicted term returns only if there is room and it has not come back meanwhile in any
        // casing.
        if (record->evicted && terms.size() < kMaxTerms &&
            !keys(terms, caseKey).contains(caseKey(*record->evicted))) {
            // The list may have become shorter since, so the position is limited to its end.
            terms.insert(std::min(record->evictedAt, terms.size()), *record->evicted);
            // Only learned terms are evicted, so the returning one gets its marker back.
            markers.append(*record->evicted);
        }
    }
    store()->setTerms(terms);
    store()->setAuto(markers);
    if (seenOnce != lists.seenOnce)
        store()->setSeenOnce(seenOnce);
    return removed;
}

void reject(const QStringList& words)
{
    const QStringList rejected = store()->lists().rejected;
    QStringList additions;
    for (const QString& word : words) {
        // Rejected words are stored in lower case, which lets unreject find them whatever casing
        // it is given.
        const QString lowered = text::rootLower(word);
        if (!holdsExactly(rejected, lowered))
            additions.append(lowered);
    }
    if (!additions.isEmpty())
        store()->setRejected(rejected + additions);
}

void unreject(const QStringList& words)
{
    const QStringList rejected = store()->lists().rejected;
    QSet<QString> lowered;
    for (const QString& word : words)
        lowered.insert(exactKey(text::rootLower(word)));
    QStringList kept;
    for (const QString& entry : rejected) {
        if (!lowered.contains(exactKey(entry)))
            kept.append(entry);
    }
    // Entries are only ever dropped here, so equal sizes mean that nothing changed and no write is
    // needed.
    if (kept.size() != rejected.size())
        store()->setRejected(kept);
}

// Call it once the store holds the edited terms, with the terms from before the edit. Without them
// only the markers are tidied.
void edited(const std::optional<QStringList>& before)
{
    const VocabularyLists lists = store()->lists();
    if (before) {
        // Deleting a learned term records it; deleting a manual term records nothing.
        const QSet<QString> remaining = keys(lists.terms, caseKey);
        QStringList deletedLearned;
        for (const QString& term : *before) {
            // A learned term that merely changed case, such as "ada" to "Ada", still counts as
            // present and is not rejected.
            if (holdsExactly(lists.automatic, term) && !remaining.contains(caseKey(term)))
                deletedLearned.append(term);
        }
        reject(deletedLearned);
        // A rejected word typed in again may be learned again later.
        QStringList retyped;
        for (const QString& term : lists.terms) {
            // This comparison is exact, so a term with changed case counts as typed in and its
            // rejection is lifted.
            if (!holdsExactly(*before, term))
                retyped.append(term);
        }
        unreject(retyped);
    }
    // Markers match exactly, so a learned term the user respelled loses its marker and becomes
    // manual.
    store()->setAuto(markersIn(lists.automatic, lists.terms));
}

void noteSeen(const QString& entry)
{
    const QStringList seenOnce = store()->lists().seenOnce;
    const QString lowered = text::rootLower(entry);
    if (!holdsExactly(seenOnce, lowered))
        store()->setSeenOnce(seenOnce + QStringList{lowered});
}

bool seenBefore(const QString& entry)
{
    return holdsExactly(store()->lists().seenOnce, text::rootLower(entry));
}

bool contains(const QString& term)
{
    // Tentative terms count here too, although terms() leaves them out.
    return keys(store()->lists().terms, caseKey).contains(caseKey(text::trimSpacesAndTabs(term)));
}

bool autoLearn()
{
    const QVariant value = defaults()->object(QStringLiteral("vocabularyAutoLearn"));
    // A setting that is missing or is not a boolean leaves learning on.
    return value.typeId() == QMetaType::Bool ? value.toBool() : true;
}

} // namespace quillon::Vocabulary
