#pragma once
// The import's view of the user's vocabulary: it reads the terms (and which of them were learned
// automatically) and adds terms by hand, nothing else. The process-wide target is the vocabulary
// store (in a diagnostic run the isolated one the entry put in place); tests put their own.

#include "core/ScopedOverride.h"
#include "vocabulary/VocabularyLists.h"

namespace quillon::VocabImport {

// The import reads `terms` and `automatic` only.
using VocabularyLists = quillon::VocabularyLists;

class VocabularyTarget
{
public:
    virtual ~VocabularyTarget() = default;
    virtual VocabularyLists lists() const = 0;
    // Adds the terms as terms added by hand, by the vocabulary's own list rules.
    virtual void addManual(const QStringList& terms) = 0;
};

VocabularyTarget& vocabularyTarget();

// Test hook: puts a target in place for one scope.
using ScopedVocabularyTarget = ScopedOverride<VocabularyTarget>;

} // namespace quillon::VocabImport
