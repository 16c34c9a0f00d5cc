// The snapshot reader on real SQLite databases built by the tests.
#include "vocabulary/import/SQLiteRead.h"
#include "core/Files.h"
#include "tests/vocabulary/import/FixtureHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <utime.h>

using namespace quillon;
using namespace quillon::VocabImport;
using quillon::VocabImport::testing::FixtureHome;

namespace {

// Keeps the snapshot folders in a folder of the test, and records the pauses instead of sleeping.
struct Sandbox
{
    // Must stay the first member: the constructor creates the temporary folder in it, and members
    // are destroyed in reverse order, so the hooks are gone before the folder they point to.
    FixtureHome root;
    FileHooks files;
    SQLiteRead::Hooks hooks;
    QList<double> pauses;

    // The sleep hook captures this, so a Sandbox has to stay where it was built and must not be
    // copied or moved.
    Sandbox()
    {
        files.tempRoot = root.mkdir(QStringLiteral("tmp"));
        hooks.sleep = [this](double seconds) { pauses.append(seconds); };
    }
    // Lists what is left in the temporary folder; after a read it should be empty, whether the
    // read succeeded or failed. Qt sorts the names without regard to case by default, which the
    // test of stale copies relies on.
    QStringList leftovers() const
    {
        return QDir(files.tempRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

// Marks a missing key with a text of its own, because value() on a missing key would give an empty
// string, the same as an empty column.
QStringList texts(const SQLiteRead::Rows& rows, const QString& key)
{
    QStringList result;
    for (const auto& row : rows)
        result.append(row.values.contains(key) ? row.values.value(key).toString()
                                               : QStringLiteral("<absent>"));
    return result;
}

} // namespace

TEST(SQLiteRead, AChangeOnlyInTheWriteAheadLogIsSeenThroughTheCopy)
{
    Sandbox sandbox;
    const QString database = sandbox.root.file(QStringLiteral("wal.sqlite"));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &writer), SQLITE_OK);
    // Switching off the automatic checkpoint keeps SQLite from moving the log into the main file
    // by itself, which would defeat the setup.
    sqlite3_exec(writer,
                 "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                 "CREATE TABLE words(word TEXT); INSERT INTO words VALUES('checkpointed');",
                 nullptr, nullptr, nullptr);
    // The checkpoint moves the first row into the main file and empties the log; the second insert
    // then goes to the log alone. A copy of just the main file would return one row instead of
    // two.
    sqlite3_exec(writer, "PRAGMA wal_checkpoint(TRUNCATE); INSERT INTO words VALUES('walOnly');",
                 nullptr, nullptr, nullptr);
    // The writer stays open, so the last insert exists only in the "-wal" file.
    ASSERT_TRUE(QFile::exists(database + QStringLiteral("-wal")));

    const auto rows =
        SQLiteRead::tableWithRetry(database, QStringLiteral("words"), {}, {QStringLiteral("word")});
    // Closed after the read, because closing the last connection checkpoints the log and removes
    // it. It also comes before the assertions, so a failing one does not leave the connection
    // open.
    sqlite3_close(writer);
    ASSERT_TRUE(rows);
    EXPECT_EQ(texts(**rows, QStringLiteral("word")),
              (QStringList{QStringLiteral("checkpointed"), QStringLiteral("walOnly")}));
    EXPECT_TRUE(sandbox.leftovers().isEmpty());
}

TEST(SQLiteRead, AHotJournalOfTheSourceIsRolledBackInTheCopy)
{
    Sandbox sandbox;
    const QString database =
        sandbox.root.makeDatabase(QStringLiteral("journal.sqlite"),
                                  {"CREATE TABLE t(x TEXT)", "INSERT INTO t VALUES('committed')"});
    // A writer in the middle of a large transaction leaves a hot journal beside the file.
    sqlite3* writer = nullptr;
    sqlite3_open(database.toUtf8().constData(), &writer);
    // With a cache of one page, SQLite has to write changed pages to the database file before any
    // commit. 300 rows of 4000 hex digits make sure of that, and the transaction stays open. From
    // then on the journal is needed to get back to the committed state.
    sqlite3_exec(writer,
                 "PRAGMA cache_size=1; BEGIN; INSERT INTO t SELECT hex(randomblob(2000)) FROM "
                 "(WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<300) "
                 "SELECT i FROM c);",
                 nullptr, nullptr, nullptr);
    // Checks the setup: without a journal on disk the test would prove nothing about rolling back.
    ASSERT_TRUE(QFile::exists(database + QStringLiteral("-journal")));

    // The copy has to include the journal under a matching name; SQLite then undoes the unfinished
    // transaction when it opens the copy, and the one committed row remains.
    const auto rows =
        SQLiteRead::tableWithRetry(database, QStringLiteral("t"), {}, {QStringLiteral("x")});
    // Closing rolls the open transaction back in the source and removes the journal, so the read
    // has to come first.
    sqlite3_close(writer);
    ASSERT_TRUE(rows);
    EXPECT_EQ(texts(**rows, QStringLiteral("x")), QStringList{QStringLiteral("committed")});
}

TEST(SQLiteRead, TablesAndColumnsAreFoundInAnyCaseAndRowsKeyedAsRequested)
{
    Sandbox sandbox;
    const QString database = sandbox.root.makeDatabase(
        QStringLiteral("core.store"),
        {"CREATE TABLE ZVocabularyWord(Z_PK INTEGER, zWord TEXT, ZNOTE TEXT)",
         "INSERT INTO ZVocabularyWord VALUES(1, 'Kubernetes', NULL)",
         "INSERT INTO ZVocabularyWord VALUES(2, NULL, 'x')"});
    // The third argument lists required columns, the fourth the wanted ones. A required column
    // that is missing is an error, while a missing wanted column such as ZMISSING is just left
    // out.
    const auto rows = SQLiteRead::tableWithRetry(
        database, QStringLiteral("ZVOCABULARYWORD"), {QStringLiteral("ZWORD")},
        {QStringLiteral("ZWORD"), QStringLiteral("ZNOTE"), QStringLiteral("ZMISSING")});
    ASSERT_TRUE(rows);
    ASSERT_EQ((*rows)->size(), 2);
    // Keys have the spelling of the request, not that of the table (zWord), and a NULL column has
    // no key at all: row 0 has no ZNOTE, row 1 no ZWORD.
    EXPECT_EQ((*rows)->at(0).values, (QVariantMap{{QStringLiteral("ZWORD"), "Kubernetes"}}));
    EXPECT_EQ((*rows)->at(1).values, (QVariantMap{{QStringLiteral("ZNOTE"), "x"}}));
}

TEST(SQLiteRead, MissingTablesColumnsAndDatabasesHaveTheirOwnOutcomes)
{
    Sandbox sandbox;
    const QString database = sandbox.root.makeDatabase(
        QStringLiteral("a.sqlite"), {"CREATE TABLE Dictionary(phrase TEXT, n INTEGER)",
                                     "INSERT INTO Dictionary VALUES('a', 1)"});
    // A missing table is not a failure: the read succeeds and holds an empty optional. Callers
    // must test both levels before they use the rows.
    const auto other =
        SQLiteRead::tableWithRetry(database, QStringLiteral("other"), {}, {"phrase"});
    ASSERT_TRUE(other);
    EXPECT_FALSE(*other);
    // Every wanted column missing: rows, but none.
    const auto none = SQLiteRead::tableWithRetry(database, QStringLiteral("dictionary"), {},
                                                 {QStringLiteral("nothing")});
    ASSERT_TRUE(none);
    EXPECT_TRUE((*none)->isEmpty());
    // Here the column is required, so its absence is an error. The message repeats the requested
    // "dictionary", not the stored "Dictionary".
    const auto noColumn =
        SQLiteRead::tableWithRetry(database, QStringLiteral("dictionary"), {"Replacement"}, {});
    ASSERT_FALSE(noColumn);
    EXPECT_EQ(noColumn.error(), Failure::unreadable("dictionary has no Replacement column"));
    // The text after the prefix depends on the cause of the failed copy, so just the start is
    // compared.
    const auto missing = SQLiteRead::tableWithRetry(
        sandbox.root.file(QStringLiteral("missing.sqlite")), "t", {}, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), Failure::Kind::unreadable);
    EXPECT_TRUE(missing.error().text().startsWith(QStringLiteral("copy failed: ")));
    // Covers the failed copy as well: its snapshot folder must be removed like that of a
    // successful read.
    EXPECT_TRUE(sandbox.leftovers().isEmpty());
}

TEST(SQLiteRead, AHostileIdentifierCannotChangeTheStatement)
{
    Sandbox sandbox;
    // The quote in this name would end a quoted identifier early, and the rest would then be read
    // as SQL. It must reach the statement with the quote doubled.
    const QString hostile = QStringLiteral("x\" FROM sqlite_master; --");
    const QString database = sandbox.root.makeDatabase(
        QStringLiteral("hostile.sqlite"),
        {QStringLiteral("CREATE TABLE \"dict\"\"ionary\"(\"") +
             QString(hostile).replace("\"", "\"\"") + QStringLiteral("\" TEXT, word TEXT)"),
         QStringLiteral("INSERT INTO \"dict\"\"ionary\" VALUES('kept', 'term')")});
    // The schema maps a table name to its columns in declared order, with the names as stored,
    // without added quoting.
    const auto schema = SQLiteRead::schemaWithRetry(database);
    ASSERT_TRUE(schema);
    ASSERT_TRUE(schema->contains(QStringLiteral("dict\"ionary")));
    EXPECT_EQ(schema->value(QStringLiteral("dict\"ionary")),
              (QStringList{hostile, QStringLiteral("word")}));
    // Combines the two rules: the table is found in another case although its name contains a
    // quote, and the odd column name comes back unchanged as a key.
    const auto rows = SQLiteRead::tableWithRetry(database, QStringLiteral("DICT\"IONARY"), {},
                                                 {hostile, QStringLiteral("word")});
    ASSERT_TRUE(rows);
    ASSERT_EQ((*rows)->size(), 1);
    EXPECT_EQ((*rows)->at(0).values.value(hostile).toString(), QStringLiteral("kept"));
    EXPECT_EQ((*rows)->at(0).values.value(QStringLiteral("word")).toString(),
              QStringLiteral("term"));
    // The rule in small: inner quotes are doubled and the whole is wrapped in quotes, so a"b
    // becomes "a""b".
    EXPECT_EQ(SQLiteRead::quotedIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST(SQLiteRead, ASourceThatChangesDuringTheCopyIsReadAgainAtMostThreeTimes)
{
    Sandbox sandbox;
    const QString database = sandbox.root.makeDatabase(
        QStringLiteral("busy.sqlite"), {"CREATE TABLE t(x TEXT)", "INSERT INTO t VALUES('a')"});
    int stamps = 0;
    // Returns a new value on every call, so the signatures taken before and after a copy never
    // match: 0 and 1 for the first attempt, 2 and 3 for the second, then 4 before the last.
    sandbox.hooks.signature = [&stamps](const QString&) {
        return QStringList{QString::number(stamps++), "-", "-"};
    };
    const auto rows =
        SQLiteRead::tableWithRetry(database, QStringLiteral("t"), {}, {QStringLiteral("x")});
    // The last attempt is accepted without a second signature, so a source that keeps changing
    // still yields rows instead of an error.
    ASSERT_TRUE(rows);
    EXPECT_EQ(texts(**rows, QStringLiteral("x")), QStringList{QStringLiteral("a")});
    // Attempts 1 and 2 raced (two stamps each); the third did not look again.
    EXPECT_EQ(sandbox.pauses, (QList<double>{0.2, 0.2}));
    EXPECT_EQ(stamps, 5);
    EXPECT_TRUE(sandbox.leftovers().isEmpty());
}

TEST(SQLiteRead, ADamagedCopyOfAnUnchangedSourceFailsAtOnce)
{
    Sandbox sandbox;
    // No signature hook is set, so the real, unchanged file is compared. The damage then cannot
    // come from a race, and another attempt would not help.
    const QString database = sandbox.root.write(QStringLiteral("broken.db"), QByteArray(4096, 'x'));
    const auto rows = SQLiteRead::tableWithRetry(database, QStringLiteral("t"), {}, {});
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error(), Failure::unreadable("file is not a database"));
    EXPECT_TRUE(sandbox.pauses.isEmpty());
}

TEST(SQLiteRead, ADamagedCopyOfAChangingSourceIsReadAgain)
{
    Sandbox sandbox;
    const QString database = sandbox.root.write(QStringLiteral("broken.db"), QByteArray(4096, 'x'));
    int stamps = 0;
    // Equal around the copy, different afterwards: only the statement error reveals the race.
    sandbox.hooks.signature = [&stamps](const QString&) {
        // Calls 0 and 1 give -1, so the copy looks undisturbed; call 2, made after the statement
        // failed, gives 2 and shows a change. Calls 3 to 5 repeat the pattern for the second
        // attempt.
        const int call = stamps++;
        return QStringList{QString::number(call % 3 == 2 ? call : -1)};
    };
    // The content is damaged in every attempt, so the read still fails in the end; the two pauses
    // prove that it was tried three times.
    EXPECT_FALSE(SQLiteRead::tableWithRetry(database, QStringLiteral("t"), {}, {}));
    EXPECT_EQ(sandbox.pauses, (QList<double>{0.2, 0.2}));
}

TEST(SQLiteRead, StaleCopiesOlderThanTenMinutesAreRemoved)
{
    Sandbox sandbox;
    // Cut to whole seconds because the folder times are set in whole seconds; a leftover fraction
    // would push the folder of exactly 600 seconds over the limit.
    const WallTime now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    sandbox.hooks.now = [now] { return now; };
    // Creates the folder first and then sets its times back by the given age, counted from the
    // same fixed moment that the hook reports.
    auto makeFolder = [&](const QString& name, int ageSeconds) {
        const QString path = sandbox.root.mkdir(QStringLiteral("tmp/") + name);
        const auto when = std::chrono::system_clock::to_time_t(now) - ageSeconds;
        const struct utimbuf times
        {
            when, when
        };
        ::utime(QFile::encodeName(path).constData(), &times);
    };
    // One second past the limit is removed, while exactly 600 seconds is kept: a copy has to be
    // older than ten minutes, not just as old.
    makeFolder(QStringLiteral("Quillon-import-OLD"), 601);
    makeFolder(QStringLiteral("Quillon-import-YOUNG"), 600);
    // Far older than the limit, but without the prefix of the snapshot folders, so the cleanup
    // must leave it alone.
    makeFolder(QStringLiteral("quillon-other"), 5000);
    // A link to a folder elsewhere is removed as a link; what it points to stays.
    const QString outside = sandbox.root.mkdir(QStringLiteral("outside"));
    sandbox.root.write(QStringLiteral("outside/keep"), "x");
    QFile::link(outside, sandbox.root.file(QStringLiteral("tmp/Quillon-import-LINK")));
    // The link itself needs an old time to qualify for removal. lutimes sets it on the link,
    // whereas utime, as used for the folders, would follow it to the target.
    const auto when = std::chrono::system_clock::to_time_t(now) - 5000;
    const struct timeval times[2]{{when, 0}, {when, 0}};
    ::lutimes(QFile::encodeName(sandbox.root.file("tmp/Quillon-import-LINK")).constData(), times);

    SQLiteRead::removeStaleCopies();
    EXPECT_EQ(sandbox.leftovers(), (QStringList{QStringLiteral("Quillon-import-YOUNG"),
                                                QStringLiteral("quillon-other")}));
    // The file behind the link survives, so the cleanup did not descend through the link.
    EXPECT_TRUE(QFile::exists(sandbox.root.file(QStringLiteral("outside/keep"))));
}

TEST(SQLiteRead, SnapshotFoldersAreClosedToOtherUsers)
{
    Sandbox sandbox;
    const QString database =
        sandbox.root.makeDatabase(QStringLiteral("p.sqlite"), {"CREATE TABLE t(x TEXT)"});
    // The signature hook runs in the middle of an attempt, which makes it the place to inspect a
    // folder that is gone once the read returns.
    sandbox.hooks.signature = [&](const QString& path) {
        // Looks into the snapshot folder while the attempt holds it.
        for (const QString& name : sandbox.leftovers()) {
            struct stat info
            {
            };
            ::stat(QFile::encodeName(sandbox.files.tempRoot + "/" + name).constData(), &info);
            EXPECT_TRUE(name.startsWith(QStringLiteral("Quillon-import-")));
            // The mask leaves the permission bits: everything for the owner, nothing for the group
            // or others.
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        }
        // The same answer on every call, so the source counts as unchanged and one attempt is
        // enough.
        return QStringList{path};
    };
    EXPECT_TRUE(SQLiteRead::tableWithRetry(database, QStringLiteral("t"), {}, {"x"}));
}

TEST(SQLiteRead, RowFlags)
{
    // The type of a value matters as well as its content: a non-zero integer is true, even -2, and
    // so are the texts "1" and "TRUE", but the double 1.0 is not. A missing key is false, which
    // also covers NULL columns, since rows leave those out.
    const QVariantMap row{{"one", qint64(1)}, {"two", qint64(-2)},  {"zero", qint64(0)},
                          {"text1", "1"},     {"textTrue", "TRUE"}, {"textYes", "yes"},
                          {"double", 1.0}};
    EXPECT_TRUE(flag("one", row));
    EXPECT_TRUE(flag("two", row));
    EXPECT_FALSE(flag("zero", row));
    EXPECT_TRUE(flag("text1", row));
    EXPECT_TRUE(flag("textTrue", row));
    EXPECT_FALSE(flag("textYes", row));
    EXPECT_FALSE(flag("double", row));
    EXPECT_FALSE(flag("missing", row));
}
