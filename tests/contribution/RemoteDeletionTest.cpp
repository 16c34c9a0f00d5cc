// The remote deletion of contributions, in virtual time against a scripted backend.
#include "ContributionFixture.h"

#include "contribution/AbortRecords.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/RemoteDeletion.h"
#include "contribution/UploadQueue.h"
#include "core/VirtualTime.h"
#include "services/Backend.h"
#include "tests/support/RunTask.h"

#include <QTemporaryDir>

#include <deque>

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::runInVirtualTime;
using quillon::testing::ScriptedBackendTest;

namespace {

using Reply = Backend::Reply<JsonObject>;

// A missing "done" or "account" leaves the key out of the object altogether, so a test can tell a
// reply that says false from one that says nothing.
Reply answer(std::int64_t deleted, std::optional<bool> done, std::optional<bool> account = {})
{
    JsonObject object{{"deleted", deleted}};
    if (done)
        object.insert("done", *done);
    if (account)
        object.insert("account", *account);
    return object;
}

// The body is an empty object, which leaves the status as the one thing the deletion can act on.
Reply failing(int status)
{
    return Backend::Failure::http(status, "{}");
}

class RemoteDeletion : public ScriptedBackendTest
{
protected:
    // Gives the tests an id to delete from the start. The ones about other ids or none replace or
    // remove it themselves.
    RemoteDeletion() { store->setString(kContributorIdKey, "c_stored"); }

    // Plays the backend for every request of a run. The hook runs before the reply is handed back,
    // so a test can change stored state while the request is still open.
    Task<Reply> reply(Request request) override
    {
        EXPECT_EQ(request.path, QStringLiteral("api/contrib/delete"));
        if (onRequest)
            onRequest();
        // Once the script is used up, the reply is "nothing deleted, done", so a run that asks
        // more often than expected comes to an end instead of polling on.
        Reply next = answer(0, true);
        if (!replies.empty()) {
            next = replies.front();
            replies.pop_front();
        }
        co_return next;
    }

    // Runs the deletion to its end in virtual time, so poll and retry delays pass without real
    // waiting. Progress is appended and not cleared here, so a second run in one test adds to the
    // first one's totals.
    Backend::Reply<DeleteResult> run(WithAccount withAccount)
    {
        return runInVirtualTime(time, deleteContributions(withAccount,
                                                          [this](std::int64_t total) {
                                                              progress.push_back(total);
                                                          }))
            ->get();
    }
    // The result of a run that no request's failure ended.
    DeleteResult finished(WithAccount withAccount)
    {
        Backend::Reply<DeleteResult> result = run(withAccount);
        if (!result) {
            // ASSERT macros return without a value and so cannot be used in a function that
            // returns a result. The failure is recorded by hand and an empty result goes back.
            ADD_FAILURE() << "the run failed: " << result.error().what();
            return {};
        }
        return *result;
    }
    // One id per request in the order sent, so an id that needed three calls appears three times.
    std::vector<QString> sentIds() const
    {
        std::vector<QString> ids;
        for (const Request& one : requests)
            ids.push_back(one.body.value("contributor").toString());
        return ids;
    }

    // Consumed from the front, one per request. What a run leaves over is there for the next run
    // in the same test.
    std::deque<Reply> replies;
    // Running totals as the callback reports them, not the count of a single call.
    std::vector<std::int64_t> progress;
    std::function<void()> onRequest;
};

TEST_F(RemoteDeletion, OneIdTakesAsManyCallsAsTheBackendNeeds)
{
    // Two replies are not done, so the same id is asked again until the third. The counts add up
    // to 200 + 200 + 3 = 403, and the progress shows the sums 200, 400 and 403. No reply mentions
    // the account, which leaves the account part of the result true.
    replies = {answer(200, false), answer(200, false), answer(3, true)};
    const DeleteResult result = finished(WithAccount::yes);
    EXPECT_EQ(result, (DeleteResult{DeleteResult::Kind::done, 403, true}));
    EXPECT_EQ(progress, (std::vector<std::int64_t>{200, 400, 403}));
    EXPECT_EQ(sentIds(), (std::vector<QString>{"c_stored", "c_stored", "c_stored"}));
    for (const Request& one : requests)
        EXPECT_EQ(one.token, QStringLiteral("tok"));
    // The time of each request comes from the virtual clock, so the pause between two polls can be
    // compared exactly.
    EXPECT_DOUBLE_EQ(requests[1].at - requests[0].at, kDeletePollDelaySeconds);
    // A finished id is gone from both places: the store no longer offers it for uploads and the
    // pending list has nothing left to retry.
    EXPECT_FALSE(store->contains(kContributorIdKey));
    EXPECT_TRUE(pendingDeletions().isEmpty());
}

TEST_F(RemoteDeletion, EarlierIdsGoFirstAndAnAccountWidePartNotDoneSticks)
{
    // Two ids left over from earlier runs, in addition to the stored one. They are asked for in
    // list order, before the stored id.
    setPendingDeletions({"c_old1", "c_old2"}, "acct-1");
    // The first reply has no "done" key, yet the run moves on to c_old2, so a missing key counts
    // as done. Its "account": false decides the result even though the next reply says true.
    // Deleted is 1 + 1 + 1 = 3.
    replies = {answer(1, std::nullopt, false), answer(1, true, true), answer(1, true)};
    const DeleteResult result = finished(WithAccount::yes);
    EXPECT_EQ(sentIds(), (std::vector<QString>{"c_old1", "c_old2", "c_stored"}));
    EXPECT_EQ(result, (DeleteResult{DeleteResult::Kind::done, 3, false}));
}

TEST_F(RemoteDeletion, WithNothingStoredAOneTimeIdAsksForTheAccountsPart)
{
    // With no id to delete there is still the account's part to ask for, and a request needs some
    // contributor. The id made for it must leave no trace, neither in the store nor among the
    // pending ones.
    store->remove(kContributorIdKey);
    const DeleteResult result = finished(WithAccount::yes);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].body.value("contributor").toString().startsWith("c_"));
    EXPECT_EQ(result.kind, DeleteResult::Kind::done);
    EXPECT_FALSE(store->contains(kContributorIdKey));
    EXPECT_TRUE(pendingDeletions().isEmpty());

    // Without the account there is nothing to ask for.
    requests.clear();
    EXPECT_EQ(finished(WithAccount::no), (DeleteResult{DeleteResult::Kind::done, 0, false}));
    EXPECT_TRUE(requests.empty());
}

TEST_F(RemoteDeletion, ServerErrorsAreRetriedTwiceThenGiven)
{
    // One failure and one success make two requests for the same id. The failed call adds nothing
    // to the total, which stays at 5.
    replies = {failing(502), answer(5, true)};
    EXPECT_EQ(finished(WithAccount::yes).deleted, 5);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_DOUBLE_EQ(requests[1].at - requests[0].at, kDeleteRetryDelaySeconds);

    requests.clear();
    // The run above retired the stored id, so the second half needs a new one.
    store->setString(kContributorIdKey, "c_next");
    // The first try and two retries use up all three failures. The wait doubles from the first
    // retry to the second, and then the last error itself is the outcome. That is why run() is
    // called here: finished() would report the error as a test failure.
    replies = {failing(500), failing(500), failing(500)};
    const Backend::Reply<DeleteResult> outcome = run(WithAccount::yes);
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().isHttp(500));
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_DOUBLE_EQ(requests[2].at - requests[1].at, 2 * kDeleteRetryDelaySeconds);
    // The id stays pending after the failure, so a later run can take it up again.
    EXPECT_EQ(pendingDeletions(), QStringList{"c_next"});
}

TEST_F(RemoteDeletion, TooManyRequestsOrAnAccountSwitchLeaveTheIdsPending)
{
    // A 429 ends the run as unfinished, not as an error. Were it retried, the scripted default
    // reply would turn the result into done.
    replies = {failing(429)};
    EXPECT_EQ(finished(WithAccount::yes).kind, DeleteResult::Kind::unfinished);
    EXPECT_EQ(pendingDeletions(), QStringList{"c_stored"});

    // The account changes while the first request is open. Its count of 1 is still taken, but no
    // second request goes out, or the total would be 2. The second reply stays in the queue and
    // serves the run after the switch back.
    replies = {answer(1, false), answer(1, true)};
    onRequest = [this] { store->setString(kAccountKey, "acct-2"); };
    EXPECT_EQ(finished(WithAccount::yes), (DeleteResult{DeleteResult::Kind::unfinished, 1}));
    // The pending ids belong to the account they were retired under, so the new account sees none
    // of them.
    EXPECT_EQ(pendingDeletions("acct-1"), QStringList{"c_stored"});
    EXPECT_TRUE(pendingDeletions("acct-2").isEmpty());

    // Back on the first account the run goes on with what is left.
    onRequest = nullptr;
    // The hook has to be cleared before this, or the next request would switch the account away
    // again.
    store->setString(kAccountKey, "acct-1");
    EXPECT_EQ(finished(WithAccount::yes).kind, DeleteResult::Kind::done);
    EXPECT_TRUE(pendingDeletions("acct-1").isEmpty());
}

TEST_F(RemoteDeletion, ARunSendsAtMostItsShareOfRequests)
{
    // There are more replies than the run may use and none of them is done, so the cap alone can
    // end it. Every reply deletes one, which makes the total equal to the number of calls.
    for (int n = 0; n < kDeleteMaxCalls + 5; ++n)
        replies.push_back(answer(1, false));
    EXPECT_EQ(finished(WithAccount::yes),
              (DeleteResult{DeleteResult::Kind::unfinished, kDeleteMaxCalls}));
    EXPECT_EQ(requests.size(), std::size_t(kDeleteMaxCalls));
}

TEST_F(RemoteDeletion, ARunWithNoRequestsAllowedSendsNoneButStillRetiresTheIds)
{
    // A negative limit behaves like zero and does not mean "no limit".
    for (const int limit : {0, -1}) {
        SCOPED_TRACE(limit);
        environment.deleteCallLimit = limit;
        // Set again on each pass, because the pass before has retired it.
        store->setString(kContributorIdKey, "c_stored");
        EXPECT_EQ(finished(WithAccount::yes), (DeleteResult{DeleteResult::Kind::unfinished, 0}));
        EXPECT_TRUE(requests.empty());
        EXPECT_FALSE(store->contains(kContributorIdKey));
        // On the second pass the same id is retired once more while it is already pending, and the
        // list still holds it a single time.
        EXPECT_EQ(pendingDeletions(), QStringList{"c_stored"});
    }
}

TEST_F(RemoteDeletion, StartingRetiresTheIdsQueuedUploads)
{
    // Three cases side by side: /q/a has a session but is not running, /q/b is the running upload,
    // and /q/c belongs to another contributor and has to stay.
    addToQueue("/q/a", time.wallTime(), "c_stored", "acct-1", "consent:5");
    recordSession("/q/a", "sess-a");
    addToQueue("/q/b", time.wallTime(), "c_stored", "acct-1", "consent:5");
    recordSession("/q/b", "sess-b");
    addToQueue("/q/c", time.wallTime(), "c_other", "acct-1", "consent:5");
    // Kept by the test so that it can see the cancellation that reaches the running upload.
    CancelToken upload;
    setCurrentUpload(CurrentUpload{upload, "/q/b", "c_stored"});
    (void)finished(WithAccount::yes);
    setCurrentUpload(std::nullopt);
    EXPECT_TRUE(upload.isCancelled());
    ASSERT_EQ(queueSnapshot().size(), 1u);
    EXPECT_EQ(queueSnapshot()[0].dir, QStringLiteral("/q/c"));
    // Only the running upload is reported aborted.
    const std::vector<JsonObject> records = abortedSessions();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value("session"), JsonValue("sess-b"));
}

TEST_F(RemoteDeletion, WithoutAnAccountOrItsTokenNothingChanges)
{
    environment.token = [] { return std::optional<QString>(); };
    EXPECT_EQ(finished(WithAccount::yes).kind, DeleteResult::Kind::signedOut);
    // The id is still stored, so the sign-in is checked before any id is retired.
    EXPECT_TRUE(store->contains(kContributorIdKey));
    environment.token = [] { return std::optional<QString>("tok"); };
    // An empty account name counts as signed out even though a token is available again.
    store->setString(kAccountKey, "");
    EXPECT_EQ(finished(WithAccount::yes).kind, DeleteResult::Kind::signedOut);
    EXPECT_TRUE(requests.empty());
}

} // namespace
