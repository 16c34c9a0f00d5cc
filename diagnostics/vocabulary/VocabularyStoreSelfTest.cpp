/*
 * Provides the run that the vocabulary store's cases share: its folder, its in-memory settings and
 * factories for stores over the same files. The command parses its options, builds one run and
 * lets runAll() take the cases in table order, printing a line for each. State passes from case to
 * case through the run's members and files, so the cases cannot be reordered or run singly. At the
 * end finish() releases the stores, then removes the folder unless the caller named it.
 */
#include "diagnostics/vocabulary/VocabularyStoreSelfTest.h"

#include "core/Files.h"
#include "diagnostics/support/CaseLines.h"
#include "platform/Process.h"
#include "vocabulary/VocabularyIsolation.h"

#include <QDir>

namespace quillon {

namespace {

const QString kKeychainWord = QStringLiteral("keychain");
const QString kServicePrefix = QStringLiteral("Quillon.vocab-store-test.");

// The base of a store's file names and of its keychain service: Main gives "main.enc" with
// "main.key", or the service "Quillon.vocab-store-test.main".
QString storeName(VocabularyStoreSelfTest::StoreName name)
{
    switch (name) {
    case VocabularyStoreSelfTest::StoreName::Main:
        return QStringLiteral("main");
    case VocabularyStoreSelfTest::StoreName::Bg:
        return QStringLiteral("bg");
    case VocabularyStoreSelfTest::StoreName::Api:
        return QStringLiteral("api");
    case VocabularyStoreSelfTest::StoreName::Crash:
        return QStringLiteral("crash");
    }
    return {};
}

QString runFolder(const VocabularyStoreSelfTest::Options& options)
{
    // A relative folder is resolved once, against the directory current at construction, so a
    // later change of directory does not move the run.
    if (options.folder)
        return QDir::current().absoluteFilePath(*options.folder);
    // The stale sweep finds this folder's owner by its name.
    return privateTempRoot() + u'/' + kSelfTestFolderPrefix +
           QString::number(platform::process::currentPid());
}

} // namespace

// {"out", "keychain", "more"} gives the keychain and the folder "out"; further words are ignored.
VocabularyStoreSelfTest::Options
VocabularyStoreSelfTest::Options::fromArguments(const QStringList& arguments)
{
    Options options;
    for (const QString& argument : arguments) {
        if (argument == kKeychainWord)
            options.keychain = true;
        else if (!options.folder)
            options.folder = argument;
    }
    return options;
}

int runVocabStoreTest(const diagnostics::Arguments& arguments)
{
    using Run = VocabularyStoreSelfTest;
    // Skips the program name and the switch.
    Run run(Run::Options::fromArguments(arguments.list().mid(2)));
    const int failures = run.runAll([](const Run::Case& testCase, const Run::Outcome& outcome) {
        diagnostics::printLine(Run::resultLine(testCase, outcome));
    });
    if (run.options.folder)
        diagnostics::printLine(QStringLiteral("文件留在 ") + run.folder);
    return diagnostics::finishCases(failures);
}

// Members are initialised in the order the class declares them. Folder reads the options member,
// so options must stay declared before it.
VocabularyStoreSelfTest::VocabularyStoreSelfTest(Options runOptions)
    : options(std::move(runOptions))
    , folder(runFolder(options))
{
}

// Does not remove the folder or the keys; that happens in finish(), which runAll() calls.
VocabularyStoreSelfTest::~VocabularyStoreSelfTest() = default;

// A failed case does not stop the run, although later cases may then fail as a consequence, so the
// first failure is the one to look at.
int VocabularyStoreSelfTest::runAll(const std::function<void(const Case&, const Outcome&)>& report)
{
    int failures = 0;
    for (const Case& testCase : cases()) {
        const Outcome outcome = testCase.run(*this);
        if (!outcome.passed)
            ++failures;
        report(testCase, outcome);
    }
    finish();
    return failures;
}

// The detail is shown for a failed case alone; the line of a passed one ends with the joining
// space.
QString VocabularyStoreSelfTest::resultLine(const Case& testCase, const Outcome& outcome)
{
    return diagnostics::caseLine(outcome.passed, testCase.label) + u' ' +
           (outcome.passed ? QString() : outcome.detail);
}

// Every call makes a new instance over the same files and the shared settings, which is how the
// cases imitate a restart of the program.
std::shared_ptr<VocabularyStore> VocabularyStoreSelfTest::newStore(StoreName name)
{
    const QString base = storeName(name);
    const auto keySource = options.keychain ? VocabularyKeySource::keychain(kServicePrefix + base)
                                            : VocabularyKeySource::file(path(base + ".key"));
    return std::make_shared<VocabularyStore>(path(base + ".enc"), keySource, settings);
}

// Points at the same main.enc as the normal main store, so a case can meet an existing file while
// its key cannot be had.
std::shared_ptr<VocabularyStore> VocabularyStoreSelfTest::newUnavailableMainStore()
{
    return std::make_shared<VocabularyStore>(
        path(QStringLiteral("main.enc")), VocabularyKeySource::unavailableForTesting(), settings);
}

QString VocabularyStoreSelfTest::path(const QString& fileName) const
{
    return folder + u'/' + fileName;
}

// Gives bare file names in name order, hidden files included, and does not descend into folders.
QStringList VocabularyStoreSelfTest::namesStartingWith(const QString& prefix) const
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name.startsWith(prefix))
            names.append(name);
    }
    return names;
}

// Lays down the plain-text lists the first case expects to be migrated. "Wispr" is in both the
// terms and the automatic list, and the switch at the end must survive the migration.
void VocabularyStoreSelfTest::prepareFolderAndSettings()
{
    QDir().mkpath(folder);
    settings->setStringArray(QStringLiteral("vocabulary"),
                             {QStringLiteral("Zorblax"), QStringLiteral("Kubernetes"),
                              QStringLiteral("智谱清言"), QStringLiteral("Wispr")});
    settings->setStringArray(QStringLiteral("vocabularyAuto"), {QStringLiteral("Wispr")});
    settings->setStringArray(QStringLiteral("vocabularyRejected"), {QStringLiteral("cloudx")});
    settings->setStringArray(QStringLiteral("vocabularySeenOnce"), {QStringLiteral("quuxly")});
    settings->setBool(QStringLiteral("vocabularyAutoLearn"), true);
}

void VocabularyStoreSelfTest::finish()
{
    // Ends the api store's time as the vocabulary's store before the run lets go of the store
    // itself.
    apiInPlace.reset();
    if (options.keychain) {
        for (StoreName name : {StoreName::Main, StoreName::Bg, StoreName::Api, StoreName::Crash})
            newStore(name)->deleteKeyForTesting();
    }
    // Stores still queued to write finish before their folder goes.
    for (auto* store : {&thirdMain, &fifthMain, &unavailableMain, &preloadedBg, &api, &crash})
        store->reset();
    // A folder named by the caller is kept for inspection, even after failures.
    if (!options.folder)
        removeTree(folder);
}

QString listsText(const VocabularyLists& lists)
{
    using diagnostics::quotedList;
    return QStringLiteral("terms: ") + quotedList(lists.terms) + QStringLiteral(", auto: ") +
           quotedList(lists.automatic) + QStringLiteral(", rejected: ") +
           quotedList(lists.rejected) + QStringLiteral(", seenOnce: ") +
           quotedList(lists.seenOnce) + QStringLiteral(", tentative: ") +
           quotedList(lists.tentative);
}

QString recordsText(const std::vector<Vocabulary::LearnedAdd>& records)
{
    QStringList texts;
    for (const auto& record : records) {
        // The arguments go in through a single arg() call, which replaces all markers in one pass,
        // so a term containing "%2" is not expanded again.
        texts.append(
            QStringLiteral("{term: \"%1\", evicted: %2, evictedAt: %3, wasSeen: %4, "
                           "seenPairs: %5}")
                .arg(record.term,
                     record.evicted ? u'"' + *record.evicted + u'"' : QStringLiteral("none"),
                     QString::number(record.evictedAt),
                     record.wasSeen ? QStringLiteral("true") : QStringLiteral("false"),
                     diagnostics::quotedList(record.seenPairs)));
    }
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

} // namespace quillon
