// The privacy page's deletion model: the texts of each outcome, progress, and the line under
// the row outside a run.
#include "ContributionFixture.h"

#include "contribution/ContributeEnvironment.h"
#include "contribution/DeletionStatus.h"
#include "core/VirtualTime.h"
#include "services/Backend.h"
#include "services/L.h"
#include "services/UrlError.h"

#include <QTemporaryDir>

#include <deque>

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::ScriptedBackendTest;

namespace {

// Drives the shared deletion model through whole runs in virtual time and compares the texts it
// shows. A run started by start() posts its requests to the scripted backend, where reply() waits
// half a second and returns the set failure, the next scripted answer or a plain "done". Each
// change of the model adds its status to a list, so a test can check the sequence as well as the
// last text. The model outlives the single test, so the callbacks set up here must be detached
// again at the end.
class DeletionStatusModel : public ScriptedBackendTest
{
protected:
    DeletionStatusModel()
    {
        // Fixes the language, so that texts and number formats do not depend on the machine
        // running the test.
        localisation.preferredLanguages = QStringList{"en"};
        model.changed = [this] { seen.push_back(model.status().value_or("-")); };
        model.refreshAccount = [this] { ++refreshes; };
        store->setString(kContributorIdKey, "c_1");
    }
    Task<Backend::Reply<JsonObject>> reply(Request) override
    {
        // Keeps the run in progress until the test advances the time, which is what lets a second
        // start() meet a running one.
        co_await after(Seconds(0.5));
        // The failure is not used up: it answers every request while it is set, so a repeated
        // attempt fails as well.
        if (failure)
            co_return *failure;
        JsonObject next{{"done", true}};
        if (!replies.empty()) {
            next = replies.front();
            replies.pop_front();
        }
        co_return next;
    }
    ~DeletionStatusModel() override
    {
        // Both callbacks capture this fixture, and a change in a later test would otherwise call
        // into a destroyed object.
        model.changed = nullptr;
        model.refreshAccount = nullptr;
    }

    // QString::number writes no thousands separator, so this matches the English text for counts
    // below 1000.
    static QString deleting(int count)
    {
        return L("main.general.contributeDeleting", {QString::number(count)});
    }

    LocalisationHooks localisation;
    DeletionStatus& model = DeletionStatus::shared();
    std::deque<JsonObject> replies;
    std::optional<Backend::Failure> failure;
    std::vector<QString> seen;
    int refreshes = 0;
};

TEST_F(DeletionStatusModel, ARunShowsItsProgressThenOneFinalText)
{
    // The counts add up over the replies: 0 at the start, then 200, 400 and 403. A reply with
    // "done" false makes the run ask again.
    replies = {{{"deleted", 200}, {"done", false}},
               {{"deleted", 200}, {"done", false}},
               {{"deleted", 3}, {"done", true}}};
    model.start();
    model.start(); // a second press while running starts nothing
    time.advance(10);
    EXPECT_EQ(seen, (std::vector<QString>{deleting(0), deleting(200), deleting(400), deleting(403),
                                          L("main.general.contributeDeleted")}));
    EXPECT_FALSE(model.running());
    model.showProgress(999); // late
    EXPECT_EQ(model.status(), L("main.general.contributeDeleted"));
    EXPECT_EQ(model.pendingStatus(), L("main.general.contributeDeleted"));
    EXPECT_EQ(refreshes, 0);
}

TEST_F(DeletionStatusModel, TheCountIsWrittenAsTheInterfaceLanguageWritesNumbers)
{
    localisation.preferredLanguages = QStringList{"de"};
    replies = {{{"deleted", 1234}, {"done", true}}};
    model.start();
    time.advance(10);
    ASSERT_GE(seen.size(), 2u);
    // The first text is the zero shown at the start, so the count from the reply is the second.
    // German groups thousands with a point, turning 1234 into 1.234.
    EXPECT_EQ(seen[1], L("main.general.contributeDeleting", {QStringLiteral("1.234")}));
}

TEST_F(DeletionStatusModel, EveryOutcomeEndsInItsText)
{
    struct Case
    {
        const char* name;
        std::optional<JsonObject> reply;
        std::optional<Backend::Failure> failure;
        const char* key;
        int refreshes;
    };
    // Status 429 is told apart from other server errors and gives the "later" text. The account is
    // refreshed just for the reply that says "account" is false.
    const Case cases[] = {
        {"done everywhere", JsonObject{{"done", true}}, std::nullopt,
         "main.general.contributeDeleted", 0},
        {"done on this computer only", JsonObject{{"done", true}, {"account", false}}, std::nullopt,
         "main.general.contributeDeletedThisMac", 1},
        {"too many requests", std::nullopt, Backend::Failure::http(429, "{}"),
         "main.general.contributeDeleteLater", 0},
        {"no network", std::nullopt,
         Backend::Failure::transport(UrlError(UrlError::notConnectedToInternet, {})),
         "main.general.contributeDeleteFailed", 0},
        {"a server that keeps failing", std::nullopt, Backend::Failure::http(500, "{}"),
         "main.general.contributeDeleteError", 0},
        {"a reply of the wrong shape", std::nullopt, Backend::Failure::badResponse(),
         "main.general.contributeDeleteError", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refreshes = 0;
        // Set again for each row, so that every run starts from the same stored id whatever the
        // run before did to it.
        store->setString(kContributorIdKey, "c_1");
        replies.clear();
        if (c.reply)
            replies.push_back(*c.reply);
        failure = c.failure;
        model.start();
        time.advance(30);
        EXPECT_FALSE(model.running());
        EXPECT_EQ(model.status(), L(c.key));
        EXPECT_EQ(refreshes, c.refreshes);
    }
}

TEST_F(DeletionStatusModel, ARunWithoutAnAccountAsksToSignInAndSendsNothing)
{
    store->setString(kAccountKey, "");
    model.start();
    time.advance(10);
    EXPECT_FALSE(model.running());
    EXPECT_EQ(model.status(), L("main.general.contributeDeleteSignIn"));
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(requests.empty());
}

TEST_F(DeletionStatusModel, OutsideARunTheLineSaysWhatIsPendingForThisAccount)
{
    // The shared model may still hold the end of an earlier test's run. No run or pending list
    // belongs to acct-9, so its line is empty.
    store->setString(kAccountKey, "acct-9");
    EXPECT_EQ(model.pendingStatus(), std::nullopt);
    setPendingDeletions({"c_x"}, "acct-9");
    EXPECT_EQ(model.pendingStatus(), L("main.general.contributeDeleteLater"));
    // The list of acct-9 is still stored, but without an account the request to sign in is shown
    // instead.
    store->setString(kAccountKey, "");
    EXPECT_EQ(model.pendingStatus(), L("main.general.contributeDeleteSignIn"));
}

} // namespace
