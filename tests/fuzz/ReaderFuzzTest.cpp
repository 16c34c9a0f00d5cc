// A bounded fuzz run over the readers of files from outside: the vocabulary import's readers and
// the readers of a session folder, each fed its seed files (among them the ones that once aborted
// or froze the program, kept in tests/fixtures) changed a little at a time. A crash or an
// assertion fails the run; so does a hang, by the test's time limit. Every run is the same.

#include "core/Files.h"
#include "history/HistoryItem.h"
#include "history/SessionEvents.h"
#include "services/ForgedLines.h"
#include "services/SessionFiles.h"
#include "services/SessionText.h"
#include "tests/fuzz/Mutator.h"
#include "text/Cleanup.h"
#include "vocabulary/import/VocabImportFileReader.h"
#include "vocabulary/import/VocabImportValues.h"
#include "vocabulary/import/VocabImportWalker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::fuzz {
namespace {

// Inputs tried per seed file: a few seconds for the whole run.
constexpr int kIterationsPerSeed = 300;
constexpr std::uint64_t kSeed = 0x5157494C4C4F4E; // fixed: a fault found is found again

QString fixtures(const QString& folder)
{
    return QStringLiteral(QUILLON_FIXTURES "/") + folder;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The seed files of a fixture folder, by name.
QStringList seedFiles(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        files.append(entry.absoluteFilePath());
    return files;
}

TEST(ReaderFuzz, VocabularyImportReaders)
{
    const QStringList seeds = seedFiles(fixtures(QStringLiteral("vocabulary")));
    ASSERT_GE(seeds.size(), 10);
    Mutator mutator(kSeed,
                    {QByteArray("\0", 1), "&#0;", "&#x0;", "\xC3", "\xF0\x9F\x98", "\xFF\xFE",
                     "bplist00", "<?xml version=\"1.0\"?>", "<dict>", "<array>", "<string>",
                     "<key>", "]]>", "<![CDATA[", "[", "{\"words\":", "\"replacements\":{",
                     QByteArray(64, '['), "\\u0000", "\\ud800", ",", "\t", " → ", "->"},
                    VocabImport::kMaxFileBytes);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString& seed : seeds) {
        const QByteArray original = contents(seed);
        const QString name = QFileInfo(seed).fileName();
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        for (int i = 0; i < kIterationsPerSeed; ++i) {
            const QByteArray input = mutator.mutated(original);
            ASSERT_TRUE(writeAtomically(path, input));
            (void)VocabImport::readFile(path);
            VocabImport::Scan scan;
            if (const auto parsed = VocabImport::parsePropertyList(input))
                VocabImport::walk(*parsed, scan, 0, false);
            if (const auto parsed = VocabImport::parseJSON(input))
                VocabImport::walk(*parsed, scan, 0, false);
            (void)VocabImport::decodedJSONValue(QVariant(input));
        }
    }
}

TEST(ReaderFuzz, SessionReaders)
{
    const QString sessions = fixtures(QStringLiteral("sessions"));
    const QStringList seedFolders = QDir(sessions).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_GE(seedFolders.size(), 2);
    Mutator mutator(kSeed + 1,
                    {"\n\n", "> ", "- ", "\\>", "(12\\:30)", ".jpg\\)", "[1.jpg](1.jpg)",
                     "(00:01-00:02, Safari)", "https://quillon.app/agent.md", "/.quillon/GUIDE.md",
                     "\xC3", QByteArray("\0", 1), "{\"kind\":\"point\",", "\"segments\":[",
                     QByteArray(4096, 'a'), QByteArray(4096, '\\'), "\xE4\xB8\xAD"},
                    8 << 20);
    for (const QString& name : seedFolders) {
        SCOPED_TRACE(name.toStdString());
        const QString seedFolder = QDir(sessions).filePath(name);
        QTemporaryDir session;
        ASSERT_TRUE(session.isValid());
        const QStringList files = seedFiles(seedFolder);
        for (int i = 0; i < kIterationsPerSeed; ++i) {
            // One file of the session changed each time, the others as they were.
            const QString changed = files.at(qsizetype(mutator.below(std::uint64_t(files.size()))));
            for (const QString& file : files) {
                const QByteArray original = contents(file);
                ASSERT_TRUE(writeAtomically(session.filePath(QFileInfo(file).fileName()),
                                            file == changed ? mutator.mutated(original)
                                                            : original));
            }
            const std::optional<HistoryItem> item = HistoryItem::load(session.path());
            (void)readSessionEvents(session.path());
            const QString text = QString::fromUtf8(
                contents(session.filePath(SessionFiles::kSession)));
            const SessionSpeech speech = sessionSpeech(text);
            (void)ForgedLines::unescaped(text);
            (void)wordCount(speech.text);
            if (item)
                (void)Cleanup::count(item->raw, item->speech);
        }
    }
}

} // namespace
} // namespace quillon::fuzz
