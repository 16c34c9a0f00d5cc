#pragma once
// A vocabulary store over a fresh temporary folder with its key in a file and its settings in
// memory, installed as the store the vocabulary operations use.

#include "platform/MemoryDefaults.h"
#include "diagnostics/vocabulary/VocabularyStoreSelfTest.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace quillon {
inline void PrintTo(const VocabularyLists& lists, std::ostream* out)
{
    *out << listsText(lists).toStdString();
}
} // namespace quillon

namespace quillon::testing {

struct VocabularyFixture
{
    QTemporaryDir folder;
    std::shared_ptr<platform::MemoryDefaults> settings =
        std::make_shared<platform::MemoryDefaults>();

    QString path(const QString& name) const { return folder.filePath(name); }

    std::shared_ptr<VocabularyStore> newStore(const QString& name = QStringLiteral("v")) const
    {
        return std::make_shared<VocabularyStore>(
            path(name + ".enc"), VocabularyKeySource::file(path(name + ".key")), settings);
    }
};

// The fixture's store in place of the vocabulary's references for one test.
struct InstalledVocabulary : VocabularyFixture
{
    std::shared_ptr<VocabularyStore> store = newStore();
    Vocabulary::ScopedReferences references{store, settings};
};

} // namespace quillon::testing
