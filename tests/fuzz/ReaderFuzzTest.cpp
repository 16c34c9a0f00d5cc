// A bounded fuzz run over the readers of files from outside: the vocabulary import's readers and
// the readers of a session folder, each fed its seed files (among them the ones that once aborted
// or froze the program, kept in tests/fixtures or made here) changed a little at a time. A crash or
// an assertion fails the run; so does a hang, by the test's time limit. Every run is the same.

#include "core/Files.h"
#include "history/HistoryItem.h"
#include "history/SessionEvents.h"
#include "services/ForgedLines.h"
#include "services/SessionFiles.h"
#include "services/SessionText.h"
#include "tests/fuzz/Mutator.h"
#include "tests/support/HostileSessionTexts.h"
#include "text/Cleanup.h"
#include "vocabulary/import/VocabImportFileReader.h"
#include "vocabulary/import/VocabImportValues.h"
#include "vocabulary/import/VocabImportWalker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace quillon::fuzz {
namespace {

// Inputs tried per seed file: a few seconds for the whole run.
constexpr int kIterationsPerSeed = 300;
// A seed file larger than this is tried fewer times.
constexpr qsizetype kLargeSeedBytes = 1 << 16;
constexpr int kIterationsPerLargeSeed = 8;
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
                    {QByteArray("\0", 1),
                     "&#0;",
                     "&#x0;",
                     "\xC3",
                     "\xF0\x9F\x98",
                     "\xFF\xFE",
                     "bplist00",
                     "<?xml version=\"1.0\"?>",
                     "<dict>",
                     "<array>",
                     "<string>",
                     "<key>",
                     "]]>",
                     "<![CDATA[",
                     "[",
                     "{\"words\":",
                     "\"replacements\":{",
                     QByteArray(64, '['),
                     "\\u0000",
                     "\\ud800",
                     ",",
                     "\t",
                     " → ",
                     "->"},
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

// A session's files by name.
using SessionSeed = std::map<QString, QByteArray>;

// The fixture folders' sessions, then the hostile session files made at test time, each beside
// the ordinary session's other files.
std::vector<std::pair<QString, SessionSeed>> sessionSeeds()
{
    const QDir sessions(fixtures(QStringLiteral("sessions")));
    std::vector<std::pair<QString, SessionSeed>> seeds;
    for (const QString& name : sessions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        SessionSeed files;
        for (const QString& file : seedFiles(sessions.filePath(name)))
            files[QFileInfo(file).fileName()] = contents(file);
        seeds.emplace_back(name, std::move(files));
    }
    const auto ordinary = std::find_if(seeds.begin(), seeds.end(), [](const auto& seed) {
        return seed.first == QStringLiteral("ordinary");
    });
    if (ordinary == seeds.end())
        return seeds;
    const SessionSeed around = ordinary->second;
    for (const quillon::testing::HostileSessionText& hostile :
         quillon::testing::hostileSessionTexts()) {
        SessionSeed files = around;
        files[SessionFiles::kSession] = hostile.markdown;
        seeds.emplace_back(QString::fromUtf8(hostile.name), std::move(files));
    }
    return seeds;
}

TEST(ReaderFuzz, SessionReaders)
{
    const std::vector<std::pair<QString, SessionSeed>> seeds = sessionSeeds();
    ASSERT_GE(seeds.size(), 2 + quillon::testing::hostileSessionTexts().size());
    Mutator mutator(kSeed + 1,
                    {"\n\n", "> ", "- ", "\\>", "(12\\:30)", ".jpg\\)", "[1.jpg](1.jpg)",
                     "(00:01-00:02, Safari)", "https://quillon.app/agent.md", "/.quillon/GUIDE.md",
                     "\xC3", QByteArray("\0", 1), "{\"kind\":\"point\",", "\"segments\":[",
                     QByteArray(4096, 'a'), QByteArray(4096, '\\'), "\xE4\xB8\xAD"},
                    8 << 20);
    for (const auto& [name, files] : seeds) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir session;
        ASSERT_TRUE(session.isValid());
        // Files of megabytes are read fewer times: the run stays a few seconds.
        qsizetype largest = 0;
        for (const auto& [file, bytes] : files)
            largest = std::max(largest, bytes.size());
        const int iterations =
            largest > kLargeSeedBytes ? kIterationsPerLargeSeed : kIterationsPerSeed;
        for (int i = 0; i < iterations; ++i) {
            // One file of the session changed each time, the others as they were.
            auto changed = files.begin();
            std::advance(changed, qsizetype(mutator.below(std::uint64_t(files.size()))));
            for (const auto& [file, bytes] : files)
                ASSERT_TRUE(writeAtomically(session.filePath(file), file == changed->first
                                                                        ? mutator.mutated(bytes)
                                                                        : bytes));
            const std::optional<HistoryItem> item = HistoryItem::load(session.path());
            (void)readSessionEvents(session.path());
            const QString text =
                QString::fromUtf8(contents(session.filePath(SessionFiles::kSession)));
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
