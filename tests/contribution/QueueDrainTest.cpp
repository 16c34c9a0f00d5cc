// The drain and the upload of one session against the loopback mock backend, over the real
// transport: what is packed and sent, the start refusals and their retries, and what each
// outcome does to the queue.
#include "UploadFixture.h"

#include "contribution/AbortRecords.h"
#include "contribution/CleanedEvents.h"
#include "contribution/QueueDrain.h"
#include "contribution/UploadParts.h"
#include "contribution/UploadSession.h"
#include "core/VirtualTime.h"
#include "services/Backend.h"
#include "services/ProductSite.h"
#include "tests/support/DebugLogRecord.h"

#include <QFileInfo>

#include <algorithm>
#include <set>

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::DebugLogRecord;
using quillon::testing::MockBackend;
using quillon::testing::runOnMainLoop;
using quillon::testing::UploadTest;

namespace {

// A body that does not parse falls back to a default JsonValue, so the helper itself reports
// nothing; a broken request shows up in the caller's comparison of the fields.
JsonObject bodyOf(const MockBackend::Received& received)
{
    return parseJson(QByteArray::fromStdString(received.body)).valueOr(JsonValue()).toObject();
}

// Keeps the order of the "files" array, so a caller that compares whole vectors also checks the
// order in which the parts were announced, not just which ones.
std::vector<QString> fileNames(const JsonObject& startBody)
{
    std::vector<QString> names;
    for (const JsonValue& file : startBody.value("files").toArray())
        names.push_back(file.toObject().value("name").toString());
    return names;
}

// Lets real time pass while the main loop runs, for work that is due only after a delay. Wrapped
// in runToEnd, it gives a delayed abort the chance to go out.
Task<void> pause(double seconds)
{
    co_await after(Seconds(seconds));
}

class QueueDrain : public UploadTest
{
protected:
    // Returns once the drain has ended, so a test can check the mock's requests and the queue
    // straight afterwards without polling.
    void drain() { runToEnd(drainQueue(RunAbortsFirst::no)); }
};

TEST_F(QueueDrain, AYesSendsThePackedSessionAndFinishesWithItsMeta)
{
    environment.heic = false; // the JPEG copies; HEIC has its own test
    const QString session = makeSession("abcd");
    enqueueDue(session);
    drain();

    const auto starts = requestsTo("/api/contrib/start");
    ASSERT_EQ(starts.size(), 1u);
    const JsonObject start = bodyOf(starts[0]);
    // The comparison is by position: the session text, events and meta come first, then the files
    // of the screenshot. AWithdrawalDuringAPutCancelsItAndAbortsAfterTheDelay builds on session.md
    // going before events.jsonl.
    EXPECT_EQ(fileNames(start), (std::vector<QString>{"session.md", "events.jsonl", "meta.json",
                                                      "1.jpg", "1.txt", "1-full.jpg"}));
    EXPECT_EQ(start.value("consent_version"), JsonValue(5));
    EXPECT_EQ(start.value("contributor"), JsonValue("c_0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(starts[0].header("x-quillon-device").has_value());
    EXPECT_EQ(starts[0].header("authorization"), "Bearer account-token");

    // Storage got every part; the session text byte for byte, the events cleaned.
    std::map<std::string, MockBackend::StoredPart> stored;
    // Keyed by name, so a part stored twice would count once; six entries mean six different
    // names. The size is asserted before the lookups by name because operator[] on a map adds an
    // empty entry for a missing key.
    for (const MockBackend::StoredPart& part : mock.storedParts())
        stored[part.name] = part;
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored["session.md"].sha256, sha256Of(QDir(session).filePath("session.md")));
    EXPECT_EQ(stored["session.md"].type, "text/markdown");
    // Only the length is compared: the expected line is 34 bytes with its newline. A field left in
    // by the cleaning would make the stored part longer.
    EXPECT_EQ(stored["events.jsonl"].size,
              std::string("{\"kind\":\"click\",\"shot\":1,\"t\":1.0}\n").size());
    EXPECT_EQ(stored["events.jsonl"].type, "application/x-ndjson");
    EXPECT_EQ(stored["1.jpg"].type, "image/jpeg");
    // The hash must differ from that of the file in the session folder: what goes out is a copy
    // encoded anew, not the screenshot's original bytes.
    EXPECT_NE(stored["1.jpg"].sha256, sha256Of(QDir(session).filePath("1.jpg")));
    // The test gives the session no id of its own, so the storage path is built from the one in
    // the start request. The account token sent with the start must not travel on to storage.
    for (const MockBackend::Received& put :
         requestsTo("/storage/" + bodyOf(starts[0]).value("session").toString().toStdString() +
                    "/1.jpg")) {
        EXPECT_FALSE(put.header("authorization").has_value());
        EXPECT_FALSE(put.header("x-quillon-version").has_value());
    }

    const auto finishes = requestsTo("/api/contrib/finish");
    ASSERT_EQ(finishes.size(), 1u);
    const JsonObject finish = bodyOf(finishes[0]);
    EXPECT_EQ(finish.value("files").toArray().size(), 6u);
    const JsonObject& meta = finish.value("meta").toObject();
    EXPECT_EQ(meta.value("basis"), JsonValue("consent"));
    EXPECT_EQ(meta.value("consent_version"), JsonValue(5));
    EXPECT_EQ(meta.value("consented_at"), JsonValue("2026-03-01T10:20:30Z"));
    EXPECT_EQ(meta.value("consent_source"), JsonValue("row"));
    EXPECT_EQ(meta.value("screenshot_encoding"), JsonValue("jpeg-0.6"));

    // A finished upload leaves none of its own traces: no queue entry, no abort record, no
    // temporary copy. The user's session folder is not part of that cleanup, so its events.jsonl
    // must still exist.
    EXPECT_TRUE(queueSnapshot().empty());
    EXPECT_TRUE(abortedSessions().empty());
    EXPECT_TRUE(leftoverCopies().isEmpty()) << leftoverCopies().join(", ").toStdString();
    EXPECT_TRUE(QFile::exists(QDir(session).filePath("events.jsonl")));
}

// The entry is queued while consent stands and consent is taken back afterwards. This order shows
// that the basis is checked when the drain runs, not only when the session is queued.
TEST_F(QueueDrain, NothingLeavesWithoutABasis)
{
    enqueueDue(makeSession("abcd"));
    storeConsentChoice(false, std::nullopt, currentClock().wallTime());
    drain();
    EXPECT_TRUE(requestsTo("/api/contrib/start").empty());
    EXPECT_TRUE(mock.storedParts().empty());
}

TEST_F(QueueDrain, TheBackendsAnswerDecidesWhatBecomesOfTheEntry)
{
    struct Case
    {
        const char* name;
        JsonObject mockSettings;
        // Whether the first entry is still queued after the drain, to be tried again later.
        bool entryStays;
        // Aborts recorded: the first entry had a session from an earlier attempt, the second
        // gets one when its upload starts.
        std::size_t aborts;
        // Whether the same drain went on to the second entry after the first was turned away. It
        // is read off the number of start requests: 2 if so, 1 if the run stopped.
        bool nextEntryTried;
    };
    // Three behaviours are told apart: 401 keeps the entry and stops the run, 429 and 503 keep it
    // and go on, 403 and 404 drop it and go on. With 404 both sessions need an abort, hence 2. The
    // deleted case comes last because it also removes the contributor id, which the other rounds
    // upload under.
    const Case cases[] = {
        {"401 with the account feature on", {{"contrib_start", 401}}, true, 0, false},
        {"403", {{"contrib_start", 403}}, false, 0, true},
        {"404", {{"contrib_start", 404}}, false, 2, true},
        {"429", {{"contrib_start", 429}}, true, 0, true},
        {"503", {{"contrib_start", 503}}, true, 0, true},
        {"refused for another reason", {{"contrib_reason", "busy"}}, false, 1, true},
        // The contributor is forgotten with all its entries, the second one too.
        {"refused: deleted", {{"contrib_reason", "deleted"}}, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Aborts are kept (the backend does not take them now), so they can be counted.
        setMock(JsonObject{
            {"contrib_start", 200}, {"contrib_reason", nullptr}, {"contrib_finish", 503}});
        // Laid over the defaults set just above. Those name the keys the cases change, so that a
        // setting from the previous round does not carry over, while contrib_finish stays at 503
        // in each round.
        setMock(c.mockSettings);
        // Aborts are never taken by the backend in this test, so records from the previous round
        // would otherwise be added to this round's count.
        store->remove(kAbortsKey);
        const QString first = makeSession("aaaa");
        const QString second = makeSession("bbbb");
        enqueueDue(first);
        // Gives the first entry a session id before the drain, as if an attempt had already begun.
        // Without it there would be nothing to abort for an entry whose start is refused outright.
        ASSERT_TRUE(recordSession(first, "earlier-session"));
        enqueueDue(second);
        // The mock keeps its requests across the rounds, so the starts of this round are counted
        // as a difference.
        const std::size_t startsBefore = requestsTo("/api/contrib/start").size();
        drain();
        EXPECT_EQ(isQueued(first), c.entryStays);
        EXPECT_EQ(abortedSessions().size(), c.aborts);
        EXPECT_EQ(requestsTo("/api/contrib/start").size() - startsBefore,
                  c.nextEntryTried ? 2u : 1u);
        // Clears out entries the round kept, as after 429 or 503, so the next round starts with
        // just its own two.
        updateQueue(AbortAll::no, AbortRunning::no, [](const QueueEntry&) { return true; });
    }
}

// An upload that failed goes to the debug log; one that worked writes nothing there.
TEST_F(QueueDrain, AFailedUploadReachesTheDebugLog)
{
    struct Case
    {
        const char* name;
        JsonObject mockSettings;
        // The start of the one line written; none when empty.
        QString line;
    };
    const Case cases[] = {
        {"stored", {}, {}},
        {"a refused start", {{"contrib_start", 503}}, "contribute: " + productHost() + " 503: "},
        {"every part refused", {{"contrib_put", 403}},
         QStringLiteral("contribute: no part of the session was stored")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMock(JsonObject{{"contrib_start", 200}, {"contrib_put", 200}});
        setMock(c.mockSettings);
        enqueueDue(makeSession("aaaa"));
        // Created anew in each round and before the drain, so it holds the lines of this upload
        // alone.
        DebugLogRecord log;
        drain();
        const QStringList lines = log.lines();
        const std::string written = lines.join(u'\n').toStdString();
        if (c.line.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << written;
        } else {
            EXPECT_EQ(lines.size(), 1) << written;
            // Only the beginning is compared, since the text after the status is left open. The
            // check for an empty list guards lines[0]: the EXPECT_EQ before it does not end the
            // test when nothing was logged.
            EXPECT_TRUE(!lines.isEmpty() && lines[0].startsWith(c.line)) << written;
        }
        updateQueue(AbortAll::no, AbortRunning::no, [](const QueueEntry&) { return true; });
    }
}

TEST_F(QueueDrain, ADeletedContributorIsForgotten)
{
    setMock(JsonObject{{"contrib_reason", "deleted"}});
    enqueueDue(makeSession("abcd"));
    drain();
    EXPECT_FALSE(store->contains(kContributorIdKey));
}

// The refusal is noted under the account's id as the server default "ask", so it applies to that
// account's row and not to the contributor id.
TEST_F(QueueDrain, ARefusalForConsentLeavesTheRowAsking)
{
    setMock(JsonObject{{"contrib_reason", "consent"}});
    enqueueDue(makeSession("abcd"));
    drain();
    EXPECT_EQ(store->dictionary(kServerDefaultKey)->value("acct-1"), QVariant("ask"));
}

TEST_F(QueueDrain, RefusedPartsAreSentAgainWithoutTheOptionalOnes)
{
    environment.heic = false; // the ladder's JPEG rung; the HEIC rung comes before it
    const QString session = makeSession("abcd");
    // An optional part, added so that the second attempt has something to leave out. It is
    // announced without the leading dot, as screen-filter.json.
    write(session, ".screen-filter.json", "{\"kept\":[]}");
    setMock(JsonObject{{"contrib_bad_files", 1}});
    enqueueDue(session);
    drain();
    const auto starts = requestsTo("/api/contrib/start");
    // With contrib_bad_files at 1 the first start is refused and the second, narrower one is
    // accepted, so a single drain makes two starts and one finish.
    ASSERT_EQ(starts.size(), 2u);
    const std::vector<QString> first = fileNames(bodyOf(starts[0]));
    const std::vector<QString> second = fileNames(bodyOf(starts[1]));
    EXPECT_NE(std::find(first.begin(), first.end(), "screen-filter.json"), first.end());
    EXPECT_EQ(std::find(second.begin(), second.end(), "screen-filter.json"), second.end());
    EXPECT_EQ(requestsTo("/api/contrib/finish").size(), 1u);

    // Nothing left to narrow (no HEIC part): the second refusal ends the run and the entry goes;
    // its abort stays stored while the backend does not take it.
    setMock(JsonObject{{"contrib_bad_files", 3}, {"contrib_finish", 503}});
    enqueueDue(session);
    // A known session id from before, so that dropping the entry has a session to abort and the
    // record can be counted.
    recordSession(session, "tried-before");
    drain();
    // Counted from the beginning of the test: two starts from the first drain and two from this
    // one. A setting of 3 refuses both of the new ones, and no third is tried.
    EXPECT_EQ(requestsTo("/api/contrib/start").size(), 2u + 2u);
    EXPECT_FALSE(isQueued(session));
    EXPECT_EQ(abortedSessions().size(), 1u);
}

TEST_F(QueueDrain, FoldersAndFilesFromOutsideAreNeverRead)
{
    QTemporaryDir outside;
    write(outside.path(), "session.md", "not a session of ours");
    enqueueDue(outside.path());
    drain();
    EXPECT_TRUE(requestsTo("/api/contrib/start").empty());
    // A folder outside the sessions is dropped from the queue, not kept for a retry, which would
    // meet the same refusal each time.
    EXPECT_FALSE(isQueued(outside.path()));

    // A screenshot that is a link to a file elsewhere is not sent; the rest is.
    const QString session = makeSession("abcd");
    writeShot(QDir(outside.path()).filePath("secret.jpg"));
    ASSERT_TRUE(
        QFile::link(QDir(outside.path()).filePath("secret.jpg"), QDir(session).filePath("2.jpg")));
    // The events name shot 2 as well as shot 1, so the missing part cannot be put down to a
    // screenshot that no event mentions.
    write(session, "events.jsonl",
          "{\"kind\":\"click\",\"shot\":1}\n{\"kind\":\"click\",\"shot\":2}\n");
    enqueueDue(session);
    drain();
    std::set<std::string> names;
    for (const MockBackend::StoredPart& part : mock.storedParts())
        names.insert(part.name);
    // HEIC is left on here, so the real screenshot arrives as 1.heic. The linked one is looked for
    // under both names, as a copy and as the original file.
    EXPECT_TRUE(names.count("1.heic"));
    EXPECT_FALSE(names.count("2.heic"));
    EXPECT_FALSE(names.count("2.jpg"));
}

// One event from such an app is enough to drop the whole session: nothing is announced to the
// backend, and the entry does not stay for another try.
TEST_F(QueueDrain, ASessionThatShowedAPasswordManagerIsDropped)
{
    const QString session = makeSession("abcd");
    write(session, "events.jsonl",
          "{\"kind\":\"key\",\"bundle\":\"org.keepassxc.KeePassXC\",\"app\":\"KeePassXC\"}\n");
    enqueueDue(session);
    drain();
    EXPECT_TRUE(requestsTo("/api/contrib/start").empty());
    EXPECT_FALSE(isQueued(session));
}

TEST_F(QueueDrain, ARecordingTooLongForOnePartSkipsTheSessionAndSaysSoInTheDebugLog)
{
    // The audio file below has 2,500,000 bytes, two and a half times this limit.
    environment.maxPartBytes = 1'000'000;
    const QString audio = QDir(fileHooks.tempRoot).filePath("long.m4a");
    write(fileHooks.tempRoot, "long.m4a", QByteArray(2'500'000, 'a'));
    // Stands in for the extraction and hands over the prepared file, so rec.mp4 can be plain text.
    environment.audio = [audio](const QString&) { return std::optional<QString>(audio); };
    const QString session = makeSession("abcd");
    write(session, "rec.mp4", "a recording");
    enqueueDue(session);
    DebugLogRecord log;
    drain();
    EXPECT_TRUE(requestsTo("/api/contrib/start").empty());
    EXPECT_FALSE(isQueued(session));
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("contribute: 录音 2 MB，超过上限，这段不传")});
    // Skipping the session must still delete the extracted audio; it lies in the temporary folder
    // and no later step would know of it.
    EXPECT_FALSE(QFileInfo::exists(audio)) << "the extracted audio is a temporary file";
}

// A 403 from storage is treated differently from a 403 at the start: the entry stays queued for
// another try. No finish may be sent, since it would declare a session complete of which nothing
// was stored.
TEST_F(QueueDrain, ARunWhoseEveryPutFailedIsNoSuccess)
{
    setMock(JsonObject{{"contrib_put", 403}});
    const QString session = makeSession("abcd");
    enqueueDue(session);
    drain();
    EXPECT_TRUE(requestsTo("/api/contrib/finish").empty());
    EXPECT_TRUE(isQueued(session));
}

TEST_F(QueueDrain, AWithdrawalDuringAPutCancelsItAndAbortsAfterTheDelay)
{
    // Long enough to look at the stored record before the abort goes out; the pause of 2.5 seconds
    // further down then outlasts it by a second.
    environment.abortDelay = 1.5;
    const QString session = makeSession("abcd");
    enqueueDue(session);
    // Fixes the session id in advance. The upload goes on with the recorded id, which makes the
    // storage path known before the drain starts.
    ASSERT_TRUE(recordSession(session, "sess-w"));
    // The user says no while the first part is on its way to storage.
    mock.script("/storage/sess-w/session.md", [](const MockBackend::Received&) {
        storeConsentChoice(false, std::nullopt, currentClock().wallTime());
        // Empties the queue and asks for aborts that include the upload now running, whose session
        // already exists at the backend.
        updateQueue(AbortAll::yes, AbortRunning::yes, [](const QueueEntry&) { return true; });
        cancelCurrentUploadIf([](const CurrentUpload&) { return true; });
        // Storage accepts the part, but only after 0.2 seconds, so the cancellation meets a
        // request still in flight. Without it the upload would go on to events.jsonl.
        return MockBackend::Answer{.status = 200, .body = "", .delaySeconds = 0.2};
    });
    drain();
    EXPECT_TRUE(requestsTo("/storage/sess-w/events.jsonl").empty());
    EXPECT_TRUE(requestsTo("/api/contrib/finish").empty());
    EXPECT_TRUE(leftoverCopies().isEmpty());
    const std::vector<JsonObject> records = abortedSessions();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value("session"), JsonValue("sess-w"));

    // The abort goes out once its delay has passed.
    runToEnd(pause(2.5));
    const auto finishes = requestsTo("/api/contrib/finish");
    ASSERT_EQ(finishes.size(), 1u);
    // The whole body is compared, so an abort carries neither a file list nor meta.
    EXPECT_EQ(bodyOf(finishes[0]),
              (JsonObject{{"contributor", "c_0123456789abcdef0123456789abcdef"},
                          {"session", "sess-w"},
                          {"abort", true}}));
    EXPECT_TRUE(abortedSessions().empty());
}

} // namespace

namespace {

// The drain's timing in virtual time; a dictation is under way, so nothing is sent.
class DrainTiming : public quillon::testing::ScriptedBackendTest
{
protected:
    DrainTiming()
    {
        // The counter goes up each time a drain gets as far as an entry and asks whether it may
        // send. The tests use it to tell how many drains really ran, as the answer true stops each
        // of them before any request.
        environment.busy = [this] {
            ++busyAsked;
            return true;
        };
        // Must come before the entry is added: consentBasis() is dereferenced there and needs a
        // stored consent. The folder need not exist, because the drains stop before reading it.
        storeConsentChoice(true, std::nullopt, time.wallTime());
        addToQueue("/nowhere/abcd", time.wallTime() - std::chrono::seconds(300), "c_1", "acct-1",
                   *consentBasis());
    }

    // A retry still pending runs out without a basis, so none is left for the next test.
    ~DrainTiming() override
    {
        storeConsentChoice(false, std::nullopt, time.wallTime());
        time.advance(kRetryDelaySeconds + 1);
    }

    int busyAsked = 0;
};

TEST_F(DrainTiming, ADictationUnderWayDefersToExactlyOneRetryAMinuteLater)
{
    spawn(pool(), drainQueue(RunAbortsFirst::no));
    spawn(pool(), drainQueue(RunAbortsFirst::no));
    time.runPending();
    EXPECT_EQ(busyAsked, 2); // both drains got the entry in turn: the claim was released
    time.advance(kRetryDelaySeconds - 0.1);
    EXPECT_EQ(busyAsked, 2);
    // The clock now stands 0.1 seconds past the retry's due time. Two separate retries would have
    // made the count 4.
    time.advance(0.2);
    EXPECT_EQ(busyAsked, 3); // one retry for the two stops
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(queueSnapshot().size(), 1u);
    // The retry drain stopped the same way and put the next one in place.
    time.advance(kRetryDelaySeconds);
    EXPECT_EQ(busyAsked, 4);
}

TEST_F(DrainTiming, ASoonerRetryIsNotHeldUpByALaterOnePending)
{
    constexpr double kLongDelay = 1000;
    constexpr double kShortDelay = 0.3;
    environment.retryDelay = kLongDelay;
    spawn(pool(), drainQueue(RunAbortsFirst::no));
    time.runPending();
    EXPECT_EQ(busyAsked, 1);
    environment.retryDelay = kShortDelay;
    spawn(pool(), drainQueue(RunAbortsFirst::no));
    time.runPending();
    EXPECT_EQ(busyAsked, 2);
    // The clock moves to 0.35, past the short retry due at 0.3 and far from the long one due at
    // 1000.
    time.advance(kShortDelay + 0.05);
    EXPECT_EQ(busyAsked, 3); // the short retry ran instead of waiting behind the long one
    // The superseded long retry does not come on top of the short ones.
    environment.retryDelay = kLongDelay;
    // The retry at 0.3 had already set the next one for 0.6, still with the short delay. Moving
    // from 0.35 to 0.7 runs it, and it is the first to schedule with the long delay again.
    time.advance(kShortDelay + 0.05);
    EXPECT_EQ(busyAsked, 4);
    time.advance(kLongDelay - 1);
    EXPECT_EQ(busyAsked, 4);
}

TEST_F(DrainTiming, WithoutABasisOrAUsableTokenTheQueueIsUntouched)
{
    // Each condition is taken away on its own: first the token while consent stands, then consent
    // while the token is there. A count of 0 shows that the drain ended before it looked at an
    // entry.
    environment.token = [] { return std::optional<QString>(); };
    spawn(pool(), drainQueue(RunAbortsFirst::no));
    time.runPending();
    EXPECT_EQ(busyAsked, 0);
    storeConsentChoice(false, std::nullopt, time.wallTime());
    environment.token = [] { return std::optional<QString>("tok"); };
    spawn(pool(), drainQueue(RunAbortsFirst::no));
    time.runPending();
    EXPECT_EQ(busyAsked, 0);
    EXPECT_EQ(queueSnapshot().size(), 1u);
    // The claim stayed free: a drain under a basis takes the entry.
    storeConsentChoice(true, std::nullopt, time.wallTime());
    spawn(pool(), drainQueue(RunAbortsFirst::no));
    time.runPending();
    EXPECT_EQ(busyAsked, 1);
}

// A screenshot's copy that keeps the encoder busy for a while, in virtual time.
constexpr double kSlowCopySeconds = 2;

// The path is taken by value because the coroutine still needs it after the wait. The file appears
// only when the wait is over, so an upload that gives up earlier has a copy turn up after it has
// ended.
Task<std::optional<EncodedShot>> slowCopy(QString copy)
{
    co_await after(Seconds(kSlowCopySeconds));
    // EXPECT rather than ASSERT, whose plain return is not allowed in a coroutine.
    EXPECT_TRUE(writeAtomically(copy, "copy"));
    co_return EncodedShot{.file = copy,
                          .extension = QStringLiteral("jpg"),
                          .type = QStringLiteral("image/jpeg"),
                          .encoding = QStringLiteral("jpeg-0.6")};
}

// An upload making a screenshot's copy when a dictation starts, in virtual time.
class ShotCopyTiming : public quillon::testing::ScriptedBackendTest
{
protected:
    ShotCopyTiming()
    {
        environment.sessionsRoot = folder.filePath("sessions");
        environment.tempFolder = folder.filePath("copies");
        environment.audio = [](const QString&) { return std::optional<QString>(); };
        // Reads the flag at each call, so a test can start a dictation while the upload is already
        // running.
        environment.busy = [this] { return dictating; };
        // Captures the folder's path by value, so the hook needs nothing from the environment
        // later. It ignores the bool and answers with a JPEG copy whatever is asked for.
        environment.encodeShot = [copies = environment.tempFolder](QString path, bool) {
            return slowCopy(QDir(copies).filePath(QFileInfo(path).fileName()));
        };
        storeConsentChoice(true, std::nullopt, time.wallTime());
        QDir().mkpath(session);
        QDir().mkpath(environment.tempFolder);
        EXPECT_TRUE(writeAtomically(QDir(session).filePath("session.md"), "# Session\n\nhi\n"));
        EXPECT_TRUE(writeAtomically(QDir(session).filePath("1.jpg"), "shot"));
    }
    ~ShotCopyTiming() override { storeConsentChoice(false, std::nullopt, time.wallTime()); }

    bool dictating = false;
    const QString session = folder.filePath("sessions/abcd");
};

TEST_F(ShotCopyTiming, ADictationStartingMidCopyDefersTheUploadWithoutWaitingForTheEncoder)
{
    constexpr double kDictationAt = 0.5;
    constexpr double kGivesWayWithin = 0.3;
    const double start = time.now();
    // Falls a quarter of the way into the two-second copy, when the encoder cannot have finished.
    mainExecutor().postAfter(Seconds(kDictationAt), [this] { dictating = true; });
    const auto outcome = quillon::testing::runInVirtualTime(
        time, uploadSession({.folder = session, .contributor = "c_1", .session = "s_1"}), 10, 0.05);
    ASSERT_TRUE(outcome->done);
    ASSERT_TRUE(outcome->get());
    EXPECT_EQ(outcome->get()->kind, UploadOutcome::Kind::deferred);
    // At most 0.8 seconds in total. An upload that waited for the encoder would need at least 2.
    EXPECT_LE(time.now() - start, kDictationAt + kGivesWayWithin);
    EXPECT_TRUE(requests.empty());
    // Carries the clock past the end of the encoder's wait, so the abandoned copy does get
    // written; the folder is empty only if it is removed after that.
    time.advance(kSlowCopySeconds);
    EXPECT_TRUE(QDir(environment.tempFolder).isEmpty()) << "the copy given up is removed";
}

} // namespace
