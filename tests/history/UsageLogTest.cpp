/*
 * Covers the usage log from a single entry to the file on disk: which JSON an entry becomes, which
 * elements are accepted back, and what reading does with a damaged file. The file tests write into
 * a temporary folder, call readUsageLog() and look at its flags. There, damaged says that
 * something could not be read, setAsidePath names the copy made of the file, and keepFile says
 * that the original must not be overwritten.
 */
#include "history/UsageLog.h"

#include "core/IsoDate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;
using namespace quillon::history;

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not the
// test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets every optional field. fixes is 0 on purpose: a zero that is present must be written and
// read as such, unlike an absent value.
UsageEntry fullEntry()
{
    UsageEntry entry;
    entry.key = "ab12@1760000000";
    entry.date = *parseIsoDate("2025-10-09T08:53:20Z");
    entry.words = 12;
    entry.typingSeconds = 18.5;
    entry.duration = 7.25;
    entry.shots = 2;
    entry.points = 1;
    entry.app = "Notes";
    entry.bundleID = "org.gnome.Notes";
    entry.pasted = true;
    entry.fillers = 3;
    entry.fixes = 0;
    return entry;
}

// Has just the required fields, so each optional one reads as absent.
const QByteArray kMinimal =
    R"({"key":"k@1","date":"2025-10-09T08:53:20Z","words":1,"typingSeconds":1.5,"duration":2,"shots":0,"points":0})";

} // namespace

TEST(UsageEntry, RoundTripsEveryField)
{
    const UsageEntry entry = fullEntry();
    EXPECT_EQ(UsageEntry::fromJson(entry.toJson()), entry);
    // The exact text pins the order of the keys and the form of the numbers, which a round trip
    // alone would not notice.
    EXPECT_EQ(writeJson(entry.toJson()),
              R"({"key":"ab12@1760000000","date":"2025-10-09T08:53:20Z","words":12,)"
              R"("typingSeconds":18.5,"duration":7.25,"shots":2,"points":1,"app":"Notes",)"
              R"("bundleID":"org.gnome.Notes","pasted":true,"fillers":3,"fixes":0})");
}

// 900 ms are added, and the date still reads back as 08:53:20, so the fraction is cut off and not
// rounded up. Clearing the clean-up result removes both fillers and fixes.
TEST(UsageEntry, AbsentFieldsAreLeftOutAndDatesLoseTheirFraction)
{
    UsageEntry entry = fullEntry();
    entry.date += std::chrono::milliseconds(900);
    entry.app.reset();
    entry.bundleID.reset();
    entry.pasted.reset();
    entry.setCleanup(std::nullopt);
    const JsonValue json = entry.toJson();
    for (const char* key : {"app", "bundleID", "pasted", "fillers", "fixes"})
        EXPECT_FALSE(json.toObject().contains(key)) << key;
    const auto back = UsageEntry::fromJson(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->date, *parseIsoDate("2025-10-09T08:53:20Z"));
    EXPECT_EQ(back->key, entry.key);
}

// Unknown keys are ignored, 1.0 passes as a whole number and null means absent. A missing required
// field, a fractional count or a wrong type rejects the whole entry, even when the field is
// optional, as with pasted.
TEST(UsageEntry, ReadsOnlyWellFormedElements)
{
    struct Case
    {
        QByteArray json;
        bool readable;
    };
    const Case cases[] = {
        {kMinimal, true},
        {R"({"key":"k@1","date":"2025-10-09T08:53:20Z","words":1,"typingSeconds":1,"duration":2,"shots":0,"points":0,"extra":[1]})",
         true},
        {R"({"key":"k@1","date":"2025-10-09T08:53:20Z","words":1.0,"typingSeconds":1,"duration":2,"shots":0,"points":0,"app":null})",
         true},
        {R"({"key":"k@1","date":"2025-10-09T08:53:20Z","typingSeconds":1,"duration":2,"shots":0,"points":0})",
         false},
        {R"({"key":"k@1","date":"2025-10-09T08:53:20Z","words":1.5,"typingSeconds":1,"duration":2,"shots":0,"points":0})",
         false},
        {R"({"key":"k@1","date":"Thursday","words":1,"typingSeconds":1,"duration":2,"shots":0,"points":0})",
         false},
        {R"({"key":7,"date":"2025-10-09T08:53:20Z","words":1,"typingSeconds":1,"duration":2,"shots":0,"points":0})",
         false},
        {R"({"key":"k@1","date":"2025-10-09T08:53:20Z","words":1,"typingSeconds":"1","duration":2,"shots":0,"points":0})",
         false},
        {R"({"key":"k@1","date":"2025-10-09T08:53:20Z","words":1,"typingSeconds":1,"duration":2,"shots":0,"points":0,"pasted":"yes"})",
         false},
        {"[]", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsageEntry::fromJson(*parseJson(c.json)).has_value(), c.readable)
            << c.json.toStdString();
}

TEST(UsageLog, WritesACompactArrayAndReadsItBack)
{
    QTemporaryDir dir;
    // The folders support and Quillon do not exist yet, so writing has to create them.
    const QString path = dir.filePath("support/Quillon/usage.json");
    UsageEntry second = fullEntry();
    second.key = "cd34@1760000100";
    ASSERT_TRUE(writeUsageLog(path, {fullEntry(), second}));
    EXPECT_FALSE(readAll(path).contains('\n'));
    const UsageLogRead read = readUsageLog(path);
    EXPECT_EQ(read.entries, (std::vector<UsageEntry>{fullEntry(), second}));
    EXPECT_FALSE(read.damaged);
}

TEST(UsageLog, AMissingFileIsAnEmptyLog)
{
    QTemporaryDir dir;
    const UsageLogRead read = readUsageLog(dir.filePath("usage.json"));
    EXPECT_TRUE(read.entries.empty());
    EXPECT_FALSE(read.damaged);
    EXPECT_FALSE(read.keepFile);
}

// The two good elements share a key and both survive: reading does not merge duplicates.
TEST(UsageLog, AMalformedElementCostsOnlyItselfAndTheFileIsCopiedAside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("usage.json");
    const QByteArray lacksWords =
        R"({"key":"bad@1","date":"2025-10-09T08:53:20Z","typingSeconds":1,"duration":2,"shots":0,"points":0})";
    const QByteArray bytes = "[" + kMinimal + "," + lacksWords + "," + kMinimal + "]";
    writeFile(path, bytes);

    const UsageLogRead read = readUsageLog(path);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].key, "k@1");
    EXPECT_TRUE(read.damaged);
    // The bytes are preserved in the copy, so the log itself may be written again.
    EXPECT_FALSE(read.keepFile);
    EXPECT_EQ(read.setAsidePath, dir.filePath("usage.unreadable-1.json"));
    EXPECT_EQ(readAll(read.setAsidePath), bytes);

    // A second damaged read never overwrites the first copy.
    const UsageLogRead again = readUsageLog(path);
    EXPECT_EQ(again.setAsidePath, dir.filePath("usage.unreadable-2.json"));
    EXPECT_EQ(readAll(dir.filePath("usage.unreadable-1.json")), bytes);
}

// The text breaks off in the middle and is no valid JSON, so no entry can be rescued; the copy
// still holds each byte.
TEST(UsageLog, AFileThatIsNoArrayIsCopiedAsideAndReadsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("usage.json");
    writeFile(path, "{\"truncated\": [");
    const UsageLogRead read = readUsageLog(path);
    EXPECT_TRUE(read.entries.empty());
    EXPECT_TRUE(read.damaged);
    EXPECT_EQ(readAll(read.setAsidePath), "{\"truncated\": [");
}

TEST(UsageLog, ADamagedFileThatCannotBeCopiedAsideMustBeKept)
{
    // Root is not held back by folder permissions, so the copy would succeed and the case could
    // not arise.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + "/usage.json", "[1]");
    // Without write permission the folder still lets the log be read, but no new file can be made
    // beside it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const UsageLogRead read = readUsageLog(folder + "/usage.json");
    // Permissions come back before the checks, so that the temporary folder can be removed even if
    // one fails.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(read.damaged);
    EXPECT_TRUE(read.keepFile);
}

// Opening a FIFO for reading normally blocks until a writer appears. A reader that did so would
// hang this test, so the kind of file has to be noticed without waiting.
TEST(UsageLog, AFifoInTheLogsPlaceIsKeptWithoutWaitingOnIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("usage.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const UsageLogRead read = readUsageLog(path);
    EXPECT_TRUE(read.entries.empty());
    EXPECT_TRUE(read.damaged);
    EXPECT_TRUE(read.keepFile) << "what stands in the log's place is never overwritten";
}
