#pragma once
// A vocabulary held in memory that follows the vocabulary's own rules for terms added by hand:
// texts trimmed and cut to 60 characters, empty texts and case-insensitive duplicates dropped,
// a learned term added by hand stops counting as learned, and past 300 terms the earliest learned
// ones give way.

#include "vocabulary/import/VocabImportTarget.h"

#include <mutex>

namespace quillon::VocabImport {

class MemoryVocabularyTarget : public VocabularyTarget
{
public:
    MemoryVocabularyTarget() = default;
    explicit MemoryVocabularyTarget(VocabularyLists lists)
        : m_lists(std::move(lists))
    {
    }

    VocabularyLists lists() const override;
    void addManual(const QStringList& terms) override;
    // How often addManual was called, and with what.
    QList<QStringList> addCalls() const;

private:
    mutable std::mutex m_lock;
    VocabularyLists m_lists;
    QList<QStringList> m_addCalls;
};

} // namespace quillon::VocabImport
