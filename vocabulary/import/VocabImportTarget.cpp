#include "vocabulary/import/VocabImportTarget.h"

#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <atomic>

namespace quillon::VocabImport {

namespace {

std::atomic<VocabularyTarget*> g_override{nullptr};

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
    if (VocabularyTarget* replacement = g_override.load())
        return *replacement;
    static StoreVocabularyTarget store;
    return store;
}

ScopedVocabularyTarget::ScopedVocabularyTarget(VocabularyTarget& replacement)
    : m_previous(g_override.exchange(&replacement))
{
}

ScopedVocabularyTarget::~ScopedVocabularyTarget()
{
    g_override.store(m_previous);
}

} // namespace quillon::VocabImport
