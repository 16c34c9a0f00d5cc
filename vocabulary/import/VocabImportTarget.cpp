#include "vocabulary/import/VocabImportTarget.h"

#include "vocabulary/import/MemoryVocabularyTarget.h"

#include <atomic>

namespace quillon::VocabImport {

namespace {
std::atomic<VocabularyTarget*> g_override{nullptr};
}

VocabularyTarget& vocabularyTarget()
{
    if (VocabularyTarget* replacement = g_override.load())
        return *replacement;
    // Stands in for the vocabulary store until it is wired in.
    static MemoryVocabularyTarget standIn;
    return standIn;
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
