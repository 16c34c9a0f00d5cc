/*
 * Keeps term lists in memory behind one mutex that each public method holds for its whole body.
 * New terms are cleaned first, then merged, and learned terms are dropped last. Readers get
 * copies, so a caller never holds a reference into guarded state.
 */
#include "vocabulary/import/MemoryVocabularyTarget.h"

#include "core/Text.h"
#include "vocabulary/import/VocabImportText.h"
#include "vocabulary/import/VocabImportTypes.h"

#include <QSet>

namespace quillon::VocabImport {

namespace {

// The case key decides what counts as a duplicate and the first spelling wins: "Foo", "foo", "Bar"
// gives "Foo", "Bar".
QStringList cleanedList(const QStringList& texts)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& text : texts) {
        const QString cut =
            text::cutGraphemes(trimmedWhiteSpaceAndLineBreaks(text), kMaxTermLength);
        if (cut.isEmpty() || seen.contains(caseKey(cut)))
            continue;
        seen.insert(caseKey(cut));
        result.append(cut);
        if (result.size() == kMaxManualTerms)
            break;
    }
    return result;
}

} // namespace

VocabularyLists MemoryVocabularyTarget::lists() const
{
    std::lock_guard lock(m_lock);
    return m_lists;
}

void MemoryVocabularyTarget::addManual(const QStringList& terms)
{
    std::lock_guard lock(m_lock);
    m_addCalls.append(terms);
    const QStringList added = cleanedList(terms);
    for (const QString& term : added) {
        if (!m_lists.terms.contains(term))
            m_lists.terms.append(term);
        m_lists.automatic.removeAll(term);
    }
    // `i` advances only past terms added by this call, since a removal moves the next one into its
    // place. With a limit of 300, 302 terms lose the two earliest other learned ones.
    for (qsizetype i = 0; m_lists.terms.size() > kMaxManualTerms && i < m_lists.automatic.size();) {
        const QString learned = m_lists.automatic.at(i);
        if (added.contains(learned)) {
            ++i;
            continue;
        }
        m_lists.terms.removeAll(learned);
        m_lists.automatic.removeAt(i);
    }
}

QList<QStringList> MemoryVocabularyTarget::addCalls() const
{
    std::lock_guard lock(m_lock);
    return m_addCalls;
}

} // namespace quillon::VocabImport
