// Abort records: their trimming, the pass that sends them and the runner that lets one run go.
#include "ContributionFixture.h"

#include "contribution/AbortRecords.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/UploadQueue.h"
#include "core/VirtualTime.h"
#include "services/Backend.h"

#include <QTemporaryDir>

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::ScriptedBackendTest;

namespace {

class AbortRecords : public ScriptedBackendTest
{
protected:
    // Answers each request of the code under test. The failure is read after the delay, so a test
    // can still change failWith while a reply is under way.
    Task<Backend::Reply<JsonObject>> reply(Request) override
    {
        if (replyDelay > 0)
            co_await after(Seconds(replyDelay));
        if (failWith)
            co_return *failWith;
        co_return JsonObject{};
    }

    static JsonObject record(const QString& session, const QString& contributor, double after)
    {
        return JsonObject{{"contributor", contributor}, {"session", session}, {"after", after}};
    }
    std::vector<QString> storedSessions() const
    {
        std::vector<QString> sessions;
        for (const JsonObject& stored : abortedSessions())
            sessions.push_back(stored.value("session").toString());
        return sessions;
    }
    // Starts a run and carries out what is due at the present virtual time. With a replyDelay the
    // run is still waiting for its reply when this returns, and the test has to advance the time
    // itself.
    void runOnce()
    {
        spawn(pool(), runAborts());
        time.runPending();
    }

    // In seconds of virtual time; at zero the reply comes without a wait.
    double replyDelay = 0;
    std::optional<Backend::Failure> failWith;
};

TEST_F(AbortRecords, RecordingDropsOldRecordsUnlessKeptAndCapsTheList)
{
    // Far past the age limit that drops "old" below, so only its "keep" can save it.
    JsonObject weekOldKept = record("kept", "c", now() - 7 * 86400);
    weekOldKept.insert("keep", true);
    JsonObject withoutAfter{{"contributor", "c"}, {"session", "no-after"}};
    // "old" is one second over the age limit, and a record without "after" has no age to judge by;
    // both are dropped while the list is stored.
    recordAborts({weekOldKept, record("old", "c", now() - kAbortAgeLimitSeconds - 1),
                  record("recent", "c", now() - 10), withoutAfter});
    EXPECT_EQ(storedSessions(), (std::vector<QString>{"kept", "recent"}));

    // Over the cap the oldest record without "keep" goes first.
    std::vector<JsonObject> many;
    // With the two records already stored this makes kMaxAbortRecords + 1, one too many. "kept" is
    // exempt though it is the oldest, so "recent" goes and "0" moves up to the second place.
    for (int n = 0; n < kMaxAbortRecords - 1; ++n)
        many.push_back(record(QString::number(n), "c", now()));
    recordAborts(many);
    const std::vector<QString> sessions = storedSessions();
    ASSERT_EQ(sessions.size(), std::size_t(kMaxAbortRecords));
    EXPECT_EQ(sessions[0], QStringLiteral("kept"));
    EXPECT_EQ(sessions[1], QStringLiteral("0"));
}

TEST_F(AbortRecords, FurtherKeysOfARecordAreKeptAsTheyAre)
{
    JsonObject extra = record("s1", "c_a", now());
    // A nested object with an integer, a string and a fraction shows that values survive storing
    // with their types, not only as flat text.
    extra.insert("reason", JsonObject{{"code", std::int64_t(7)}, {"tags", JsonArray{"x", 2.5}}});
    recordAborts({extra});
    const std::vector<JsonObject> stored = abortedSessions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].value("reason"), extra.value("reason"));
}

TEST_F(AbortRecords, WhenEveryRecordIsKeptTheFirstGoes)
{
    std::vector<JsonObject> kept;
    // The <= makes one record more than the cap. None may go by the usual rule, so the cap wins
    // over "keep" and record "0" is dropped.
    for (int n = 0; n <= kMaxAbortRecords; ++n) {
        JsonObject one = record(QString::number(n), "c", now());
        one.insert("keep", true);
        kept.push_back(one);
    }
    recordAborts(kept);
    const std::vector<QString> sessions = storedSessions();
    ASSERT_EQ(sessions.size(), std::size_t(kMaxAbortRecords));
    EXPECT_EQ(sessions.front(), QStringLiteral("1"));
}

TEST_F(AbortRecords, TheAnswerDecidesWhetherARecordStays)
{
    struct Case
    {
        const char* name;
        std::optional<Backend::Failure> failure;
        bool kept;
    };
    const auto http = [](int status) { return Backend::Failure::http(status, "{}"); };
    // The client errors 400, 401, 403 and 404 are final, so sending again would not help and the
    // record goes. Every other failure here leaves it for a later run.
    const Case cases[] = {
        {"taken", std::nullopt, false},
        {"400", http(400), false},
        {"401", http(401), false},
        {"403", http(403), false},
        {"404", http(404), false},
        {"429", http(429), true},
        {"500", http(500), true},
        {"503", http(503), true},
        {"204", http(204), true},
        {"a reply of the wrong shape", Backend::Failure::badResponse(), true},
        {"no network", Backend::Failure::transport(UrlError(UrlError::notConnectedToInternet, {})),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A record kept by the case before would be sent again in this one and break the count of
        // one request.
        store->remove(kAbortsKey);
        requests.clear();
        failWith = c.failure;
        recordAborts({record("s1", "c_1", now())});
        runOnce();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, QStringLiteral("api/contrib/finish"));
        // The stored "after" stays behind: it only decides when to send, and "abort" is added for
        // the server.
        EXPECT_EQ(requests[0].body,
                  (JsonObject{{"contributor", "c_1"}, {"session", "s1"}, {"abort", true}}));
        EXPECT_EQ(requests[0].token, QStringLiteral("tok"));
        EXPECT_EQ(abortedSessions().size(), c.kept ? 1u : 0u);
    }
}

TEST_F(AbortRecords, ARecordWaitsUntilItIsDue)
{
    recordAborts({record("later", "c_1", now() + 5)});
    runOnce();
    EXPECT_TRUE(requests.empty());
    // The clock now stands exactly at the record's "after", which already counts as due.
    time.advance(5);
    runOnce();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(abortedSessions().empty());
}

TEST_F(AbortRecords, OneSessionIsSentOncePerRunAndOnlyItsContributorIsDropped)
{
    // Same session, two contributors: the first run sends only c_1's record and must not take
    // c_2's away with it. The second run sends that one.
    recordAborts({record("s1", "c_1", now()), record("s1", "c_2", now())});
    runOnce();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(abortedSessions().size(), 1u);
    EXPECT_EQ(abortedSessions()[0].value("contributor"), JsonValue("c_2"));
    runOnce();
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_TRUE(abortedSessions().empty());
}

TEST_F(AbortRecords, RequestsDuringARunMakeExactlyOneMorePass)
{
    // The first request stays open from 0 to 1 second, which leaves room to record and ask for
    // more in the middle of a run.
    replyDelay = 1;
    recordAborts({record("first", "c_1", now())});
    spawn(pool(), runAborts());
    time.advance(0.5); // the first request is under way
    ASSERT_EQ(requests.size(), 1u);
    recordAborts({record("second", "c_1", now())});
    // Three requests during the run fold into a single repeat pass instead of queueing three.
    for (int n = 0; n < 3; ++n)
        spawn(pool(), runAborts());
    // Recorded after the last request to run, yet before the first reply. The repeat pass reads
    // the store only when it starts, so it finds this one too.
    recordAborts({record("third", "c_1", now())});
    // Long enough for three replies of one second each, even one after another.
    time.advance(10);
    std::vector<QString> order;
    for (const Request& one : requests)
        order.push_back(one.body.value("session").toString());
    // The repeat pass sends what was recorded meanwhile; nobody runs a third pass.
    EXPECT_EQ(order, (std::vector<QString>{"first", "second", "third"}));
    EXPECT_TRUE(abortedSessions().empty());
    // The runner is free again.
    recordAborts({record("fourth", "c_1", now())});
    runOnce();
    // replyDelay is still 1, so the fourth reply needs time to arrive before the test ends.
    time.advance(2);
    EXPECT_EQ(requests.size(), 4u);
}

} // namespace
