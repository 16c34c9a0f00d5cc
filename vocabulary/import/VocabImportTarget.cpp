/*
 * Picks the vocabulary the import works on: an active override first, otherwise an adapter without
 * state that forwards to Vocabulary.
 */
#include "vocabulary/import/VocabImportTarget.h"

#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

namespace quillon::VocabImport {

namespace {

// The vocabulary store, through the vocabulary's own operations.
class StoreVocabularyTarget : public VocabularyTarget
{
public:
    VocabularyLists lists() const override { return Vocabulary::store()->lists(); }
    void addManual(const QStringList& terms) override { Vocabulary::addManual(terms); }
};

} // namespace

VocabularyTarget& vocabularyTarget()
{
    if (VocabularyTarget* replacement = ScopedOverride<VocabularyTarget>::active())
        return *replacement;
    // Created on first use and kept, so this reference stays valid beyond the call.
    static StoreVocabularyTarget store;
    return store;
}

} // namespace quillon::VocabImport
