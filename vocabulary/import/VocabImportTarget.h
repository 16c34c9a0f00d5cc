#pragma once
// The import's view of the user's vocabulary: it reads the terms (and which of them were learned
// automatically) and adds terms by hand, nothing else. The process-wide target is the vocabulary
// store; tests put their own in place.

#include <QStringList>

namespace quillon::VocabImport {

struct VocabularyLists
{
    QStringList terms;     // every term, learned or added by hand
    QStringList automatic; // the terms learned automatically
};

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
class ScopedVocabularyTarget
{
public:
    explicit ScopedVocabularyTarget(VocabularyTarget& replacement);
    ~ScopedVocabularyTarget();
    ScopedVocabularyTarget(const ScopedVocabularyTarget&) = delete;
    ScopedVocabularyTarget& operator=(const ScopedVocabularyTarget&) = delete;

private:
    VocabularyTarget* m_previous;
};

} // namespace quillon::VocabImport
