// The three switches' output on a fixture home, in process and as the built program.
#include "core/Files.h"
#include "diagnostics/vocabulary/VocabImportCommand.h"
#include "tests/vocabulary/import/FixtureHome.h"
#include "tests/vocabulary/import/TestPrinting.h"
#include "vocabulary/import/MemoryVocabularyTarget.h"
#include "vocabulary/import/SQLiteRead.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::VocabImport;
using quillon::VocabImport::testing::FixtureHome;

namespace {

const QString kProgram = QStringLiteral(QUILLON_EXECUTABLE);

// Lays out four sources that end differently: a database that can be read, an empty folder, a JSON
// file of the wrong shape and one system text replacement. The counts in the tests' expected lines
// follow from this data.
void buildHome(const FixtureHome& home)
{
    // Four phrases and one snippet. 'Wispr Flow' counts as read but not as new or already in, so
    // an empty vocabulary gets 4 read and 3 new: Kubernetes, the and the sentence.
    home.makeDatabase(
        "Library/Application Support/Wispr Flow/flow.sqlite",
        {"CREATE TABLE Dictionary(phrase TEXT, replacement TEXT, isSnippet, isDeleted)",
         "INSERT INTO Dictionary VALUES('Kubernetes', NULL, 0, 0)",
         "INSERT INTO Dictionary VALUES('Wispr Flow', NULL, 0, 0)",
         "INSERT INTO Dictionary VALUES('teh', 'the', 0, 0)",
         "INSERT INTO Dictionary VALUES('Thank you for your message.', NULL, 0, 0)",
         "INSERT INTO Dictionary VALUES('sig', NULL, 1, 0)"});
    // The folder alone is enough for the source to be listed; with nothing in it the scan reports
    // cloudOnly.
    home.mkdir("Library/Application Support/Typeless");
    // Valid JSON, but an array where an object is wanted, so the source is reported as unreadable
    // instead of empty.
    home.write("Library/Application Support/Aqua Voice/settings.json", "[]");
    home.writePreferences(".GlobalPreferences",
                          {{"NSUserDictionaryReplacementItems",
                            QVariantList{QVariantMap{{"replace", "omw"}, {"with", "on my way"}}}}});
}

// What the scan prints for the first source when the vocabulary is empty, as in a run of the built
// program. [x] marks a suggested candidate, which a merge adds; [ ] marks one it leaves out.
const QStringList kScanOutput{
    "== Wispr Flow",
    "   read 4 entries, 1 snippets → 3 new, 0 already in, 0 too long",
    "   [x] Kubernetes",
    "   [x] the   ← teh",
    "   [ ] Thank you for your message.",
};

struct CommandRun
{
    // Holds no value when the arguments name none of the import switches; a status of 0 means that
    // a switch ran.
    std::optional<int> status;
    QStringList lines;
};

// Runs a switch in process against a vocabulary of its own.
struct InProcess
{
    FileHooks files;
    SQLiteRead::Hooks hooks;
    // The lower-case spelling shows that matching ignores case: the fixture's Kubernetes counts as
    // already in.
    MemoryVocabularyTarget vocabulary{VocabularyLists{{"kubernetes"}, {}}};
    // Declared after vocabulary, which it refers to, so that it is destroyed first.
    ScopedVocabularyTarget scoped{vocabulary};

    explicit InProcess(const FixtureHome& home) { files.tempRoot = home.mkdir("private-tmp"); }

    CommandRun run(const QStringList& arguments)
    {
        CommandRun result;
        result.status = dispatch(QStringList{"quillon"} + arguments,
                                 [&](const QString& line) { result.lines.append(line); });
        return result;
    }
};

} // namespace

TEST(ImportCommand, ScanPrintsEverySourceThenTheTextReplacements)
{
    FixtureHome home;
    buildHome(home);
    InProcess process(home);
    const CommandRun run = process.run({"--vocab-import-scan", home.path(), "ignored"});
    EXPECT_EQ(run.status, 0);
    // The vocabulary holds "kubernetes": not new, but listed as a known term.
    EXPECT_EQ(run.lines, (QStringList{
                             "== Wispr Flow",
                             "   read 4 entries, 1 snippets → 2 new, 1 already in, 0 too long",
                             "   [x] the   ← teh",
                             "   [ ] Thank you for your message.",
                             "== Typeless",
                             "   error: cloudOnly",
                             "== Aqua Voice",
                             "   error: unreadable(\"settings.json is not a JSON object\")",
                             "== Text Replacements",
                             "   read 1 entries, 0 snippets → 1 new, 0 already in, 0 too long",
                             "   [x] on my way   ← omw",
                         }));
}

TEST(ImportCommand, ScanOfAnEmptyHome)
{
    FixtureHome home;
    InProcess process(home);
    // Applications without a folder are left out entirely, while the text replacements are printed
    // even with nothing to read.
    EXPECT_EQ(process.run({"--vocab-import-scan", home.path()}).lines,
              (QStringList{"== Text Replacements",
                           "   read 0 entries, 0 snippets → 0 new, 0 already in, 0 too long"}));
}

TEST(ImportCommand, MergeAddsOnlySuggestedCandidates)
{
    FixtureHome home;
    buildHome(home);
    InProcess process(home);
    const CommandRun run = process.run({"--vocab-import-merge", "wisprFlow", home.path()});
    EXPECT_EQ(run.status, 0);
    // Of the three usable candidates, Kubernetes is already in and the sentence is not suggested,
    // which leaves one addition; the existing lower-case spelling stays.
    EXPECT_EQ(run.lines,
              (QStringList{"before: [\"kubernetes\"]", "added 1: [\"kubernetes\", \"the\"]"}));
}

TEST(ImportCommand, MergeOfFilesAndTextReplacements)
{
    FixtureHome home;
    buildHome(home);
    InProcess process(home);
    const QString file = home.write("list.txt", "Kafka, Figma");
    EXPECT_EQ(process.run({"--vocab-import-merge", "file:" + file}).lines,
              (QStringList{"before: [\"kubernetes\"]",
                           "added 2: [\"kubernetes\", \"Kafka\", \"Figma\"]"}));
    // Runs on the same vocabulary as the merge above, so Kafka and Figma are still there and only
    // the replacement is added.
    EXPECT_EQ(process.run({"--vocab-import-merge", "text", home.path()}).lines.last(),
              "added 1: [\"kubernetes\", \"Kafka\", \"Figma\", \"on my way\"]");
}

TEST(ImportCommand, StatusesAndUnreadableSources)
{
    FixtureHome home;
    buildHome(home);
    InProcess process(home);
    struct Case
    {
        QStringList arguments;
        std::optional<int> status;
        QStringList lines;
    };
    // A missing argument gives 2 and a source that can't be merged gives 1, but the file switch
    // reports an unreadable file in its output and still returns 0. A name that only begins like a
    // switch is not taken for one.
    const std::vector<Case> cases{
        {{"--vocab-import-merge"}, 2, {}},
        {{"--vocab-import-file"}, 2, {}},
        {{"--vocab-import-merge", "typeless", home.path()}, 1, {"can't read typeless"}},
        {{"--vocab-import-merge", "notAnApp", home.path()}, 1, {"can't read notAnApp"}},
        {{"--vocab-import-merge", "aquaVoice", home.path()}, 1, {"can't read aquaVoice"}},
        {{"--vocab-import-file", "missing.json"},
         0,
         {"== missing.json", "   error: unreadable(\"can't open missing.json\")"}},
        {{"--vocab-import-scanner"}, std::nullopt, {}},
        {{"--other"}, std::nullopt, {}},
        {{}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const CommandRun run = process.run(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.lines, c.lines) << c.arguments.join(' ').toStdString();
    }
}

TEST(ImportCommand, TheFileSwitchPrintsTheSummary)
{
    FixtureHome home;
    InProcess process(home);
    // The header row is not counted, Kafka's empty type makes it an ordinary word, and sig is
    // counted as a snippet only.
    const QString file = home.write("export.csv", "word,type\nKafka,\nsig,snippet\n");
    EXPECT_EQ(process.run({"--vocab-import-file", file}).lines,
              (QStringList{"== " + file,
                           "   read 1 entries, 1 snippets → 1 new, 0 already in, 0 too long",
                           "   [x] Kafka"}));
}

TEST(ImportCommandProcess, EachRunStartsFromAFreshTemporaryVocabulary)
{
    FixtureHome home;
    buildHome(home);
    // If the first run kept its additions, the second would print a filled list before the merge
    // and add nothing.
    for (int run = 0; run < 2; ++run) {
        QProcess process;
        process.start(kProgram, {"--vocab-import-merge", "wisprFlow", home.path()});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
                  QStringLiteral("before: []\nadded 2: [\"Kubernetes\", \"the\"]\n"));
    }
}

TEST(ImportCommandProcess, ScanAndStatuses)
{
    FixtureHome home;
    buildHome(home);
    QProcess scan;
    scan.start(kProgram, {"--vocab-import-scan", home.path()});
    ASSERT_TRUE(scan.waitForFinished(30000));
    EXPECT_EQ(scan.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(scan.readAllStandardOutput()).split('\n');
    // Only the first source's five lines are compared; the lines of the other sources follow them.
    EXPECT_EQ(lines.mid(0, kScanOutput.size()), kScanOutput);

    QProcess merge;
    merge.start(kProgram, {"--vocab-import-merge", "typeless", home.path()});
    ASSERT_TRUE(merge.waitForFinished(30000));
    EXPECT_EQ(merge.exitCode(), 1);

    QProcess near;
    near.start(kProgram, {"--vocab-import-scanx"});
    ASSERT_TRUE(near.waitForFinished(30000));
    EXPECT_EQ(near.exitCode(), 2);
}
