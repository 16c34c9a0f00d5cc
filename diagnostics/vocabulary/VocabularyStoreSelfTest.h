#pragma once
// "--vocab-store-test [keychain] [folder]": one pass through every storage rule of the
// vocabulary store and the vocabulary operations, each on fresh stores over real files in a run
// folder of its own. The case table is shared by the command and the test suite.

#include "diagnostics/support/Arguments.h"
#include "platform/MemoryDefaults.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

class VocabularyStoreSelfTest
{
public:
    static inline const QString kSwitch = QStringLiteral("--vocab-store-test");

    struct Options
    {
        bool keychain = false;         // keys in the keychain instead of key files
        std::optional<QString> folder; // kept after the run when given
        // The arguments after the switch: "keychain" anywhere, the first other one the folder.
        static Options fromArguments(const QStringList& arguments);
    };

    struct Outcome
    {
        bool passed = false;
        QString detail;
    };

    struct Case
    {
        QString label;
        std::function<Outcome(VocabularyStoreSelfTest& run)> run;
    };

    // The cases in the order they run; later cases build on what earlier ones left.
    static const std::vector<Case>& cases();

    explicit VocabularyStoreSelfTest(Options options);
    ~VocabularyStoreSelfTest();
    VocabularyStoreSelfTest(const VocabularyStoreSelfTest&) = delete;
    VocabularyStoreSelfTest& operator=(const VocabularyStoreSelfTest&) = delete;

    // Runs every case and ends the run (vocabulary store restored, keychain items and, without
    // a folder argument, the run folder removed); gives the number of failed cases.
    int runAll(const std::function<void(const Case&, const Outcome&)>& report);
    // The printed line: mark, label and detail joined by single spaces.
    static QString resultLine(const Case& testCase, const Outcome& outcome);

    // ---- what the cases use ----
    enum class StoreName { Main, Bg, Api, Crash };
    std::shared_ptr<VocabularyStore> newStore(StoreName name);
    std::shared_ptr<VocabularyStore> newUnavailableMainStore();
    QString path(const QString& fileName) const;
    QStringList namesStartingWith(const QString& prefix) const;
    void prepareFolderAndSettings();

    const Options options;
    const QString folder;
    const std::shared_ptr<platform::MemoryDefaults> settings =
        std::make_shared<platform::MemoryDefaults>();

    // Stores and values that later cases come back to.
    std::shared_ptr<VocabularyStore> thirdMain;
    std::shared_ptr<VocabularyStore> fifthMain;
    std::shared_ptr<VocabularyStore> unavailableMain;
    std::shared_ptr<VocabularyStore> preloadedBg;
    std::shared_ptr<VocabularyStore> api;
    std::optional<Vocabulary::ScopedStore> apiInPlace; // from the first case that needs it
    std::shared_ptr<VocabularyStore> crash;
    VocabularyLists firstLists;
    VocabularyLists rememberedBeforeFull;
    VocabularyLists rememberedBeforeClear;

private:
    void finish();
};

// "--vocab-store-test [keychain] [folder]": runs every case, one line each; gives the status.
int runVocabStoreTest(const diagnostics::Arguments& arguments);

// Detail texts of the case lines.
QString listsText(const VocabularyLists& lists);
QString recordsText(const std::vector<Vocabulary::LearnedAdd>& records);

} // namespace quillon
