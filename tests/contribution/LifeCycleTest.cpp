// The launch, the hand-over after a recording, an account switch and the user's choice.
#include "ContributionFixture.h"

#include "contribution/AbortRecords.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/LifeCycle.h"
#include "contribution/QueueDrain.h"
#include "contribution/SessionMarker.h"
#include "contribution/UploadQueue.h"
#include "core/VirtualTime.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::ScriptedBackendTest;

namespace {

// Follows a session from its marker through the queue to the drain, and checks what a launch, an
// account switch or a withdrawal does to it. Delayed work runs when a test advances the virtual
// time, so checks just before and just after a delay pin down when it happens. The busy hook stops
// each drain at its first entry and counts it, so nothing is uploaded and the count shows whether
// a drain found work. Files live in a sandbox inside the fixture's temporary folder.
class LifeCycle : public ScriptedBackendTest
{
protected:
    LifeCycle()
    {
        environment.busy = [this] {
            ++drainsReachingAnEntry;
            return true; // nothing is uploaded here
        };
        // The marker is written into this folder, so it has to exist before a test calls
        // writeMarker.
        QDir().mkpath(session);
    }
    ~LifeCycle() override
    {
        // A retry left pending ends without a basis.
        setConsent(false, std::nullopt);
        // Pending work runs out here, while the fixture is still whole; the busy hook captures
        // this and must not be called later.
        time.advance(120);
    }

    // Must stay declared before session, whose initialiser asks for the data folder and would
    // otherwise get the path outside the sandbox.
    platform::paths::ScopedSandbox sandbox{folder.path()};
    QString session = QDir(platform::paths::dataFolder()).filePath("abcd");
    int drainsReachingAnEntry = 0;
};

TEST_F(LifeCycle, AnEligibleSessionIsQueuedAndDrainedOnceDue)
{
    setConsent(true, QStringLiteral("row"));
    EXPECT_EQ(consentBasis(), QStringLiteral("consent:5"));
    writeMarker(session, Transcription::cloud);
    enqueue(session, time.wallTime());
    // The marker is gone as soon as enqueue returns, while the queue row appears once the pending
    // work has run.
    EXPECT_FALSE(QFile::exists(QDir(session).filePath(kMarkerName)));
    time.runPending();
    ASSERT_EQ(queueSnapshot().size(), 1u);
    EXPECT_EQ(queueSnapshot()[0].dir, session);
    // Stops half a second before the drain is due; the next step ends half a second after it, so
    // exactly one drain must fall in between.
    time.advance(kDrainAfterEnqueueSeconds - 0.5);
    EXPECT_EQ(drainsReachingAnEntry, 0);
    time.advance(1);
    EXPECT_EQ(drainsReachingAnEntry, 1);
}

TEST_F(LifeCycle, ASessionWithoutItsTermsIsNeitherQueuedNorDrained)
{
    struct Case
    {
        const char* name;
        bool yesAtStart;
        bool yesAtEnd;
        Transcription transcription;
    };
    // Consent is needed at both ends: the marker records the terms at the start, and a yes given
    // later does not make up for a no then. On-device transcription rules a session out even with
    // both.
    const Case cases[] = {
        {"no at the start", false, true, Transcription::cloud},
        {"withdrawn before the end", true, false, Transcription::cloud},
        {"on the device", true, true, Transcription::onDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setConsent(c.yesAtStart, std::nullopt);
        writeMarker(session, c.transcription);
        setConsent(c.yesAtEnd, std::nullopt);
        enqueue(session, time.wallTime());
        EXPECT_FALSE(QFile::exists(QDir(session).filePath(kMarkerName)));
        // Goes past the drain delay, so a zero count means that no drain found an entry, not that
        // it was still to come.
        time.advance(kDrainAfterEnqueueSeconds + 1);
        EXPECT_TRUE(queueSnapshot().empty());
        EXPECT_EQ(drainsReachingAnEntry, 0);
    }
}

TEST_F(LifeCycle, AWithdrawalEmptiesTheQueueAndCancelsTheUpload)
{
    setConsent(true, std::nullopt);
    addToQueue("/q/a", time.wallTime(), "c_1", "acct-1", "consent:5");
    recordSession("/q/a", "sess-a");
    CancelToken upload;
    // Stands in for a running upload. The copy held there shares its state with the local token,
    // which is how the withdrawal's cancel shows up in upload.
    setCurrentUpload(CurrentUpload{upload, "/q/a", "c_1"});
    setConsent(false, std::nullopt);
    setCurrentUpload(std::nullopt);
    EXPECT_TRUE(queueSnapshot().empty());
    EXPECT_TRUE(upload.isCancelled());
    // The server session recorded for /q/a becomes one stored abort, so the server can still be
    // told after the queue row is gone.
    ASSERT_EQ(abortedSessions().size(), 1u);
    // The abort waits for the running upload to stop, then goes out.
    time.advance(environment.abortDelay + 0.5);
    EXPECT_EQ(paths(), std::vector<QString>{"api/contrib/finish"});

    // Without an account nothing is stored, yet the queue is emptied all the same.
    store->setString(kAccountKey, "");
    addToQueue("/q/b", time.wallTime(), "c_1", "", "consent:5");
    setConsent(false, std::nullopt);
    EXPECT_TRUE(queueSnapshot().empty());
}

TEST_F(LifeCycle, AnotherAccountStartsANewIdentityAndQueue)
{
    // The fixture has signed in acct-1; without this, A would be a change of account and not the
    // first one.
    store->remove(kAccountKey);
    store->setString(kContributorIdKey, "c_1");
    addToQueue("/q/a", time.wallTime(), "c_1", "A", "consent:5");
    switchAccount(QStringLiteral("A")); // the first account needs no clean-up
    EXPECT_EQ(store->string(kContributorIdKey), QStringLiteral("c_1"));
    EXPECT_EQ(queueSnapshot().size(), 1u);
    switchAccount(QStringLiteral("B"));
    EXPECT_FALSE(store->contains(kContributorIdKey));
    EXPECT_TRUE(queueSnapshot().empty());
    store->setString(kContributorIdKey, "c_2");
    // The same account again changes nothing, so c_2 stays. Moving from A to B above dropped both
    // the id and the queue.
    switchAccount(QStringLiteral("B"));
    EXPECT_EQ(store->string(kContributorIdKey), QStringLiteral("c_2"));
    switchAccount(std::nullopt);
    EXPECT_EQ(store->string(kAccountKey), QString());
    EXPECT_FALSE(store->contains(kContributorIdKey));
}

TEST_F(LifeCycle, TheLaunchSendsStoredAbortsAtOnceAndDrainsAMinuteLater)
{
    setConsent(true, std::nullopt);
    // Due from this very moment, so the launch can send it without any time passing.
    recordAborts({JsonObject{
        {"contributor", "c_1"}, {"session", "old"}, {"after", secondsSince1970(time.wallTime())}}});
    // Queued as 300 seconds old, so the entry is already due and the launch delay alone holds the
    // drain back.
    addToQueue(session, time.wallTime() - std::chrono::seconds(300), "c_1", "acct-1", "consent:5");
    QFile legacy(QDir(platform::paths::applicationSupport()).filePath("contribute-queue.json"));
    QDir().mkpath(platform::paths::applicationSupport());
    // Opening for writing creates the file, and empty is enough, since the test checks that
    // start() removes it.
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.close();
    start();
    time.runPending();
    EXPECT_EQ(paths(), std::vector<QString>{"api/contrib/finish"});
    EXPECT_FALSE(legacy.exists());
    time.advance(kLaunchDrainDelaySeconds - 0.5);
    EXPECT_EQ(drainsReachingAnEntry, 0);
    time.advance(1);
    EXPECT_EQ(drainsReachingAnEntry, 1);
}

} // namespace

namespace {

// The hand-over reaches the queue on the contribution queue, after the calling thread has moved
// on: a switch, a withdrawal or a deletion that came in between must still keep the row out.
TEST_F(LifeCycle, AHandOverOvertakenByAChangeOfTermsNeverReachesTheQueue)
{
    const struct
    {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"another account", [] { switchAccount(QStringLiteral("acct-2")); }},
        {"a withdrawal", [] { setConsent(false, std::nullopt); }},
        {"a deletion under way", [] { setPendingDeletions({contributorID()}, accountKey()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // The first row leaves acct-2 signed in, so each pass returns to acct-1 before giving
        // consent.
        store->setString(kAccountKey, "acct-1");
        setConsent(true, std::nullopt);
        writeMarker(session, Transcription::cloud);
        enqueue(session, time.wallTime());
        // Has to sit between enqueue and runPending: the hand-over was accepted under the old
        // terms, and its row is written when the pending work runs, so the terms must be checked
        // again at that point.
        c.apply();
        time.runPending();
        EXPECT_TRUE(queueSnapshot().empty());
        // Undoes the deletion row, whose pending list would otherwise block a row placed after it;
        // removing the id gives each pass a new one.
        setPendingDeletions({}, QStringLiteral("acct-1"));
        store->remove(kContributorIdKey);
    }
}

} // namespace
