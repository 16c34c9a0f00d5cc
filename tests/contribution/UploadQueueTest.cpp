// The persistent upload queue: hand-over, removal with abort records, the drain claim, the file.
#include "ContributionFixture.h"

#include "contribution/AbortRecords.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/UploadQueue.h"
#include "core/VirtualTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::ScriptedBackendTest;

namespace {

class UploadQueue : public ScriptedBackendTest
{
protected:
    static QString dir(int n) { return QStringLiteral("/home/u/.quillon/s%1").arg(n); }
    // The entries differ only in their folder, so any difference in how they are treated comes
    // from their place or state in the queue.
    void add(int n) { addToQueue(dir(n), time.wallTime(), "c_1", "acct-1", "consent:5"); }
    std::vector<QString> dirs() const
    {
        std::vector<QString> all;
        // An entry may lack a folder and still be in the queue. It shows up here as a dash and
        // keeps its place.
        for (const QueueSnapshotEntry& entry : queueSnapshot())
            all.push_back(entry.dir.value_or("-"));
        return all;
    }
    // Reads what was written to disk and not the queue in memory. A file that does not parse gives
    // an empty array.
    JsonArray fileEntries() const
    {
        QFile file(environment.queueFile);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return parseJson(file.readAll()).valueOr(JsonValue()).toArray();
    }
};

TEST_F(UploadQueue, AddingAFolderAgainReplacesItsEntryWithoutAnAbort)
{
    add(1);
    add(2);
    // The first entry is given a session and the finishing mark, so that the second add has
    // something to reset.
    ASSERT_TRUE(recordSession(dir(1), "sess-1"));
    markFinishing(dir(1));
    add(1);
    // The replaced entry moves to the back and starts afresh, without its session or its mark.
    EXPECT_EQ(dirs(), (std::vector<QString>{dir(2), dir(1)}));
    EXPECT_FALSE(isFinishing(dir(1)));
    EXPECT_EQ(queueSnapshot().back().session, std::nullopt);
    // Gives any abort that was scheduled the time to show up.
    time.advance(1);
    EXPECT_TRUE(abortedSessions().empty());
    EXPECT_TRUE(requests.empty());

    const JsonArray written = fileEntries();
    ASSERT_EQ(written.size(), 2u);
    // The clock has moved on by one second since the entry was added, so the moment of adding is
    // now() - 1. The file holds the time at which the entry falls due, not the time of the
    // hand-over.
    EXPECT_DOUBLE_EQ(written[1].toObject().value("at").toDouble(), now() - 1 + kDueAfterSeconds);
    EXPECT_EQ(written[1].toObject().value("terms"), JsonValue("consent:5"));
}

TEST_F(UploadQueue, TheFiftyFirstEntryTrimsTheOldestAndAbortsWhatHadBegun)
{
    // Fills the queue exactly to its limit, so that the next add is the first one to push an entry
    // out.
    for (int n = 1; n <= kMaxQueueEntries; ++n)
        add(n);
    ASSERT_TRUE(recordSession(dir(1), "sess-1"));
    CancelToken upload;
    // Makes the oldest entry the running upload. Trimming it therefore has to cancel the transfer
    // as well as record the abort.
    setCurrentUpload(CurrentUpload{upload, dir(1), "c_1"});
    add(kMaxQueueEntries + 1);
    // Runs what is already due without moving the clock, so the record's time can be compared with
    // now() below.
    time.runPending();
    ASSERT_EQ(dirs().size(), std::size_t(kMaxQueueEntries));
    EXPECT_EQ(dirs().front(), dir(2));
    EXPECT_TRUE(upload.isCancelled());

    // The entry being uploaded is reported after the abort delay, then the runner sends it.
    const std::vector<JsonObject> records = abortedSessions();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value("session"), JsonValue("sess-1"));
    EXPECT_DOUBLE_EQ(records[0].value("after").toDouble(),
                     now() + ContributeEnvironment::kAbortDelay);
    // A tenth of a second past the delay nothing has been sent yet. The request follows within the
    // next two tenths, so the runner wakes slightly after the record falls due.
    time.advance(ContributeEnvironment::kAbortDelay + 0.1);
    EXPECT_TRUE(requests.empty());
    time.advance(0.2);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, QStringLiteral("api/contrib/finish"));
    // There is no "keep" here because the entry was not marked as finishing.
    EXPECT_EQ(requests[0].body,
              (JsonObject{{"contributor", "c_1"}, {"session", "sess-1"}, {"abort", true}}));
    // The record stays until its request has been answered and is then removed, so the abort is
    // not sent twice.
    EXPECT_TRUE(abortedSessions().empty());
    setCurrentUpload(std::nullopt);
}

TEST_F(UploadQueue, RemovalReportsBeganUploadsAsTheFlagsSay)
{
    struct Case
    {
        const char* name;
        AbortAll all;
        AbortRunning running;
        std::vector<QString> sessionsReported; // in queue order
    };
    // Four entries per row: one not started, one finishing, one running and one merely begun. The
    // one without a session is not reported in any row, as there is nothing to abort at the
    // backend.
    const Case cases[] = {
        {"every started upload", AbortAll::yes, AbortRunning::yes, {"s-fin", "s-run", "s-plain"}},
        {"only the running one", AbortAll::no, AbortRunning::yes, {"s-run"}},
        {"none", AbortAll::no, AbortRunning::no, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store, so the records of the row before have to go first.
        store->remove(kAbortsKey);
        add(1); // never started
        add(2);
        recordSession(dir(2), "s-fin");
        markFinishing(dir(2));
        add(3);
        recordSession(dir(3), "s-run");
        add(4);
        recordSession(dir(4), "s-plain");
        setCurrentUpload(CurrentUpload{CancelToken(), dir(3), "c_1"});
        // Picks every entry, which leaves the two flags as the only difference between the rows.
        updateQueue(c.all, c.running, [](const QueueEntry&) { return true; });
        setCurrentUpload(std::nullopt);
        EXPECT_TRUE(queueSnapshot().empty());
        std::vector<QString> reported;
        for (const JsonObject& record : abortedSessions()) {
            reported.push_back(record.value("session").toString());
            // Compares two truth values: "keep" must be true for the finishing upload and must not
            // be true for the others.
            EXPECT_EQ(record.value("keep") == JsonValue(true),
                      record.value("session") == JsonValue("s-fin"));
        }
        EXPECT_EQ(reported, c.sessionsReported);
    }
}

TEST_F(UploadQueue, ARemovalThatPicksNothingWritesAndSchedulesNothing)
{
    add(1);
    // With the file gone, its return shows that the queue was written.
    ASSERT_TRUE(QFile::remove(environment.queueFile));
    updateQueue(AbortAll::yes, AbortRunning::yes, [](const QueueEntry&) { return false; });
    EXPECT_FALSE(QFile::exists(environment.queueFile));
    // Picking the entry empties the queue, and the empty queue is written too. The entry had no
    // session, so no abort request follows.
    updateQueue(AbortAll::yes, AbortRunning::yes, [](const QueueEntry&) { return true; });
    EXPECT_TRUE(QFile::exists(environment.queueFile));
    time.advance(10);
    EXPECT_TRUE(requests.empty());
}

TEST_F(UploadQueue, TheFirstSessionIdStaysAndOnlyOneDrainHoldsTheClaim)
{
    // There is no entry for the folder yet, so there is nowhere to record the session.
    EXPECT_FALSE(recordSession(dir(1), "sess-a"));
    add(1);
    EXPECT_TRUE(recordSession(dir(1), "sess-a"));
    // The answer is true although the id is not taken over. It says that the folder is queued, not
    // that the session was stored.
    EXPECT_TRUE(recordSession(dir(1), "sess-b"));
    EXPECT_EQ(queueSnapshot()[0].session, QStringLiteral("sess-a"));

    EXPECT_TRUE(takeDueEntries(time.wallTime()).empty()); // due only after 200 s
    const WallTime due = time.wallTime() + std::chrono::seconds(int(kDueAfterSeconds));
    EXPECT_EQ(takeDueEntries(due).size(), 1u);
    EXPECT_TRUE(takeDueEntries(due).empty()); // the claim is taken
    releaseDrainClaim();
    // Taking the due entries does not remove them from the queue, so after the release the same
    // one is handed out again.
    EXPECT_EQ(takeDueEntries(due).size(), 1u);
    releaseDrainClaim();
}

TEST_F(UploadQueue, TheFileKeepsUnknownKeysAndLoadsOnlyWellFormedEntries)
{
    const auto writeFile = [&](const QByteArray& text) {
        QFile file(environment.queueFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    struct Case
    {
        const char* name;
        QByteArray text;
        std::size_t entries;
    };
    // One element that is not an object makes the whole file count as empty, while an object
    // without terms is passed over and its neighbour is kept. A missing folder is accepted. The
    // first row is a good entry but not inside an array, so it gives none.
    const Case cases[] = {
        {"an object", R"({"dir":"/a","contributor":"c","account":"","terms":"consent:5"})", 0},
        {"not JSON", "[{", 0},
        {"an array with a non-object",
         R"([{"dir":"/a","contributor":"c","account":"","terms":"t"},1])", 0},
        {"an entry without terms",
         R"([{"dir":"/a","contributor":"c","account":""},{"dir":"/b","contributor":"c","account":"","terms":"t"}])",
         1},
        {"without a dir", R"([{"contributor":"c","account":"","terms":"t"}])", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.text);
        EXPECT_EQ(readQueue(environment.queueFile).size(), c.entries);
    }

    // Written behind the queue's back, so the queue has to be loaded again before it knows the
    // entry.
    writeFile(R"([{"dir":"/a","contributor":"c","account":"","terms":"t","extra":{"n":1}}])");
    reloadQueue();
    EXPECT_EQ(takeDueEntries(time.wallTime()).size(), 1u); // no "at": due at once
    releaseDrainClaim();
    // Adding writes the whole file anew, including the entry loaded before. Its unknown key must
    // come through that unchanged.
    add(2);
    EXPECT_EQ(fileEntries()[0].toObject().value("extra"), JsonValue(JsonObject{{"n", 1}}));
}

TEST(UploadQueueFile, TheNameCarriesTheBuildsIdentifier)
{
    EXPECT_EQ(queueFileName(QStringLiteral("quillon.mac")),
              QStringLiteral("contribute-queue.quillon.mac.json"));
    // An empty identifier and a missing one give the same name, so the result is a usable file
    // name in both cases.
    EXPECT_EQ(queueFileName(QString()), QStringLiteral("contribute-queue.debug.json"));
    EXPECT_EQ(queueFileName(std::nullopt), QStringLiteral("contribute-queue.debug.json"));
}

TEST_F(UploadQueue, ADeletedContributorLeavesWithoutAborts)
{
    store->setString(kContributorIdKey, "c_1");
    add(1);
    // The upload has begun, so an ordinary removal could have reported it. Dropping the
    // contributor must leave no such record.
    recordSession(dir(1), "sess-1");
    addToQueue(dir(2), time.wallTime(), "c_2", "acct-1", "consent:5");
    // Removes the stored id along with its entries. The entry of c_2 stays, so the choice is made
    // by contributor and not by account, which both share.
    dropContributor("c_1");
    EXPECT_FALSE(store->contains(kContributorIdKey));
    EXPECT_EQ(dirs(), std::vector<QString>{dir(2)});
    EXPECT_TRUE(abortedSessions().empty());
}

} // namespace
