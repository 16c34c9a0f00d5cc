// Refusals, sign-out, deletion, the profile refresh and the probes of the sign-in service, in
// virtual time over a scripted backend.
#include "platform/Defaults.h"
#include "platform/sim/SimSessionEvents.h"
#include "services/CloudGate.h"
#include "services/Notifications.h"
#include "tests/account/AccountTestSupport.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::account;
using CloudGate::Block;

namespace {

// The tests use these paths both to script the backend's answers and to pick out the requests sent
// to it.
const QString kMe = QStringLiteral("/api/auth/me");
const QString kDelete = QStringLiteral("/api/account/delete");
const QString kLogout = QStringLiteral("/api/auth/logout");

// A scene with somebody signed in: a stored profile and its token.
struct SignedInScene : test::AccountScene
{
    // Both are stored before a test first asks for the scene's account. The tests rely on the
    // values: T1 is the token a refusal must name to count, and the profile has no name.
    SignedInScene()
    {
        storeUser(R"({"id":"u1"})");
        storeToken("T1");
    }
};

// The sign-in is dropped at once, but the prompt waits for as long as isBusy answers true.
TEST(Refusals, SignInRequiredOfTheStoredTokenClearsAndPromptsOnceIdle)
{
    SignedInScene scene;
    Account& account = scene.account();
    bool busy = true;
    account.isBusy = [&busy] { return busy; };
    account.handleRefusal(401, QString("sign_in_required"), QString("T1"));
    EXPECT_FALSE(account.signedIn());
    // The store writes the keychain from its own queue, so the removal has to be finished before
    // the keychain is looked at.
    ASSERT_TRUE(scene.finishTokenWrites());
    EXPECT_FALSE(scene.storedToken().has_value());
    EXPECT_FALSE(scene.defaults->contains("accountUser"));
    EXPECT_EQ(CloudGate::current(), Block::signIn);
    // Five virtual seconds of being busy bring no prompt; one second after the work ends it is
    // there, so the wait is checked again at least that often.
    scene.time.advance(5);
    EXPECT_EQ(scene.log.signInPrompts, 0);
    busy = false;
    scene.time.advance(1);
    EXPECT_EQ(scene.log.signInPrompts, 1);
}

// Each row departs in one point from the refusal that signs out (401, sign_in_required, token T1,
// feature on), and that one difference must be enough to leave the account alone.
TEST(Refusals, OnlyTheRefusalsThatConcernTheAccountActOnIt)
{
    struct Case
    {
        const char* label;
        int status;
        std::optional<QString> code;
        // The token the refused request was sent with. T0 is not the stored T1, so that refusal is
        // about an earlier sign-in.
        std::optional<QString> token;
        bool featureOn;
        bool signedInAfter;
        int prompts;
    };
    const Case cases[] = {
        {"a replaced token", 401, "sign_in_required", "T0", true, true, 0},
        {"another code", 401, "nope", "T1", true, true, 0},
        {"no code", 401, std::nullopt, "T1", true, true, 0},
        {"the feature off", 401, "sign_in_required", "T1", false, true, 0},
        {"another status", 403, "sign_in_required", "T1", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SignedInScene scene;
        scene.defaults->setBool("featureAccount", c.featureOn);
        Account& account = scene.account();
        account.handleRefusal(c.status, c.code, c.token);
        EXPECT_EQ(account.signedIn(), c.signedInAfter);
        EXPECT_EQ(scene.log.signInPrompts, c.prompts);
    }
    // Without a sign-in there is no token to compare, and nothing is busy, so the prompt comes
    // without any time passing.
    test::AccountScene signedOut;
    signedOut.account().handleRefusal(401, QString("sign_in_required"), std::nullopt);
    EXPECT_EQ(signedOut.log.signInPrompts, 1) << "nobody signed in: the prompt all the same";
}

// Several requests can meet the same refusal; the second one must not repeat the update check or
// bring up the main window again. The sign-in is kept, as the refusal concerns the program and not
// the account.
TEST(Refusals, FirstUpdateRequiredBlocksTheCloudOnce)
{
    SignedInScene scene;
    Account& account = scene.account();
    account.handleRefusal(426, QString("update_required"), QString("T1"));
    account.handleRefusal(426, QString("update_required"), QString("T1"));
    EXPECT_TRUE(account.updateRequired());
    EXPECT_EQ(CloudGate::current(), Block::update);
    EXPECT_EQ(scene.log.updateChecks, 1);
    EXPECT_EQ(scene.log.mainWindowShown, 1);
    EXPECT_TRUE(account.signedIn());
}

TEST(SignOut, ForgetsAtOnceAndTellsTheBackendWithTheOldToken)
{
    SignedInScene scene;
    // The backend call fails, and only after half a second: signing out may depend neither on its
    // success nor on its end.
    scene.transport.fail(kLogout, -1004, 0.5);
    Account& account = scene.account();
    account.signOut();
    EXPECT_FALSE(account.signedIn());
    ASSERT_TRUE(scene.finishTokenWrites());
    EXPECT_FALSE(scene.storedToken().has_value());
    scene.time.advance(1);
    const auto sent = scene.transport.sentTo(kLogout);
    ASSERT_EQ(sent.size(), 1u);
    // The stored token is gone by now, so sign-out has to take T1 along for this request before
    // removing it.
    EXPECT_EQ(sent[0].header("Authorization"), QByteArray("Bearer T1"));
}

TEST(Deletion, OutcomesAndRetries)
{
    struct Case
    {
        const char* label;
        // Answers are given in order and the last one repeats: the row with a single 503 and six
        // expected requests gets that same 503 six times.
        std::vector<std::pair<int, QByteArray>> answers;
        std::size_t requests;
        DeletionOutcome outcome;
        bool deleteFailed;
        bool signedInAfter;
    };
    // This code is what makes a 503 worth another try. A 503 with an empty object ends after one
    // request, just as a 500 does.
    const QByteArray notDone = R"({"error":"not_done"})";
    const Case cases[] = {
        {"confirmed", {{200, "{}"}}, 1, DeletionOutcome::deleted, false, false},
        {"not done twice, then confirmed", {{503, notDone}, {503, notDone}, {200, "{}"}}, 3,
         DeletionOutcome::deleted, false, false},
        {"not done six times", {{503, notDone}}, 6, DeletionOutcome::notDeleted, true, true},
        {"500", {{500, "{}"}}, 1, DeletionOutcome::notDeleted, true, true},
        {"503 without a code", {{503, "{}"}}, 1, DeletionOutcome::notDeleted, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SignedInScene scene;
        for (const auto& [status, body] : c.answers)
            scene.transport.reply(kDelete, status, body);
        Account& account = scene.account();
        EXPECT_EQ(scene.run(account.deleteAccount()), c.outcome);
        EXPECT_EQ(scene.transport.sentTo(kDelete).size(), c.requests);
        EXPECT_EQ(account.deleteFailed(), c.deleteFailed);
        EXPECT_EQ(account.signedIn(), c.signedInAfter);
        // Holds for every outcome: a flag left set would go on refusing sign-out.
        EXPECT_FALSE(account.deletingAccount());
    }
}

// The delete request is lost after 320 seconds, so the backend may or may not have carried it out.
// The refresh that follows is told signed_out, which ends the sign-in but does not prove the
// deletion, hence an outcome of its own and no failure shown.
TEST(Deletion, SignedOutByTheRefreshAfterALostAnswerIsUnconfirmed)
{
    SignedInScene scene;
    scene.transport.fail(kDelete, -1001, 320);
    scene.transport.reply(kMe, 401, R"({"error":"signed_out"})");
    Account& account = scene.account();
    EXPECT_EQ(scene.run(account.deleteAccount(), 1000), DeletionOutcome::unconfirmed);
    EXPECT_FALSE(account.signedIn());
    EXPECT_FALSE(account.deleteFailed());
}

// Both cases answer notDeleted, but only the second is a failure to show: somebody is signed in
// there, and the locked keychain keeps the token from being read. No request goes out without a
// token.
TEST(Deletion, NothingToDeleteWithoutASignInOrAReadableToken)
{
    test::AccountScene signedOut;
    EXPECT_EQ(signedOut.run(signedOut.account().deleteAccount()), DeletionOutcome::notDeleted);
    EXPECT_FALSE(signedOut.account().deleteFailed());

    SignedInScene locked;
    locked.keychain.setLocked(true);
    EXPECT_EQ(locked.run(locked.account().deleteAccount()), DeletionOutcome::notDeleted);
    EXPECT_TRUE(locked.account().deleteFailed());
    EXPECT_TRUE(locked.transport.sentTo(kDelete).empty());
}

TEST(Deletion, SignOutIsRefusedWhileItRuns)
{
    SignedInScene scene;
    scene.transport.reply(kDelete, 200, "{}", 5);
    Account& account = scene.account();
    // Spawned and not run to its end, so that the test can act while the answer, due after 5
    // seconds, is still outstanding.
    spawn(mainExecutor(), account.deleteAccount(), [](DeletionOutcome) {});
    scene.time.advance(1);
    ASSERT_TRUE(account.deletingAccount());
    account.signOut();
    EXPECT_TRUE(account.signedIn());
    // Now 11 seconds in, the answer has arrived, and it is the confirmed deletion that ends the
    // sign-in, not the refused sign-out.
    scene.time.advance(10);
    EXPECT_FALSE(account.signedIn());
}

// The age limit is 60 seconds when a refresh is wanted soon and 86400 otherwise. An age equal to
// the limit is still fresh; one second more is stale.
TEST(Refresh, StalenessIsStrictlyOverItsAge)
{
    struct Case
    {
        bool soon;
        double age;
        bool due;
    };
    const Case cases[] = {{true, 60, false}, {true, 61, true}, {false, 86400, false},
                          {false, 86401, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.soon << " " << c.age);
        SignedInScene scene;
        Account& account = scene.account();
        // The rows at the limit need a clock that stands still between this line and the check,
        // which virtual time provides.
        scene.defaults->setDouble("accountCheckedAt", secondsSince1970() - c.age);
        account.refreshIfStale(c.soon);
        scene.time.advance(1);
        EXPECT_EQ(scene.transport.sentTo(kMe).size(), c.due ? 1u : 0u);
    }
}

TEST(Refresh, AppliesTheProfileAndEndsOnlyOnSignedOut)
{
    SignedInScene scene;
    Account& account = scene.account();
    // One answer for each of the four refreshes below, used in this order.
    scene.transport.reply(kMe, 200, R"({"user":{"id":"u1","name":"Renamed"}})");
    scene.transport.reply(kMe, 500, "{}");
    scene.transport.reply(kMe, 401, R"({"error":"nope"})");
    scene.transport.reply(kMe, 401, R"({"error":"signed_out"})");

    EXPECT_TRUE(scene.run(account.refresh()));
    EXPECT_EQ(account.user()->name, QString("Renamed"));
    EXPECT_EQ(scene.transport.sentTo(kMe)[0].header("Authorization"), QByteArray("Bearer T1"));
    EXPECT_FALSE(scene.run(account.refresh()));
    EXPECT_TRUE(account.signedIn()) << "a 500 keeps the sign-in";
    EXPECT_FALSE(scene.run(account.refresh()));
    EXPECT_TRUE(account.signedIn()) << "a 401 without signed_out keeps it";
    EXPECT_FALSE(scene.run(account.refresh()));
    EXPECT_FALSE(account.signedIn());
    EXPECT_FALSE(account.user().has_value());
    // Only the last refresh ended the sign-in, so the three before it must not have prompted.
    EXPECT_EQ(scene.log.signInPrompts, 1);
}

TEST(Refresh, AnswerForAReplacedTokenIsDropped)
{
    SignedInScene scene;
    Account& account = scene.account();
    scene.transport.reply(kMe, 200, R"({"user":{"id":"u1","name":"Late"}})", 5);
    spawn(mainExecutor(), account.refresh(), [](bool) {});
    scene.time.advance(1);
    // One second into a five-second answer the token changes, so the profile that arrives belongs
    // to a request made with T1 and must not be applied.
    AccessTokenStore::shared().save("T2");
    scene.time.advance(10);
    EXPECT_EQ(account.user()->name, std::nullopt);
    // The dropped answer leaves no time of a check either; a recorded one would make the profile
    // count as fresh.
    EXPECT_FALSE(scene.defaults->contains("accountCheckedAt"));
}

TEST(TokenCheck, FailedReadRetriesAfterThirtySecondsAndAtUnlock)
{
    SignedInScene scene;
    platform::sim::SimSessionEvents events;
    platform::ScopedSessionEvents scopedEvents{events};
    scene.keychain.setLocked(true);
    Account& account = scene.account();
    account.startObservers();
    scene.time.advance(1);
    EXPECT_TRUE(account.tokenReadFailed());
    EXPECT_TRUE(account.signedIn()) << "an unreadable keychain never signs out";
    EXPECT_TRUE(scene.transport.sentTo(kMe).empty());

    scene.keychain.setLocked(false);
    // 29 seconds since the start, just short of the retry; the next 3 take it to 32, past the
    // thirty.
    scene.time.advance(28);
    EXPECT_TRUE(account.tokenReadFailed());
    scene.time.advance(3);
    EXPECT_FALSE(account.tokenReadFailed());
    EXPECT_EQ(scene.transport.sentTo(kMe).size(), 1u) << "found: a refresh, none recorded yet";

    scene.keychain.setLocked(true);
    // The token was read successfully above and is cached; without the reset the check would not
    // notice that the keychain is locked again.
    AccessTokenStore::shared().resetCache();
    account.checkStoredToken();
    scene.time.advance(1);
    ASSERT_TRUE(account.tokenReadFailed());
    scene.keychain.setLocked(false);
    // Only two seconds pass between this failed check and the last expectation, so the retry has
    // to come from the unlock and not from the thirty-second timer.
    events.announce(platform::SessionEvents::Event::ScreenUnlocked);
    scene.time.advance(1);
    EXPECT_FALSE(account.tokenReadFailed());
}

// A profile without its token is no sign-in: it is cleared, the cloud asks for one, and the
// service is probed to learn whether signing in is possible at all.
TEST(TokenCheck, NoTokenClearsAStoredProfileAndProbes)
{
    test::AccountScene scene;
    scene.storeUser(R"({"id":"u1"})");
    Account& account = scene.account();
    account.checkStoredToken();
    scene.time.advance(1);
    EXPECT_FALSE(account.signedIn());
    EXPECT_EQ(CloudGate::current(), Block::signIn);
    EXPECT_EQ(scene.transport.sentTo(kMe).size(), 1u);
    EXPECT_FALSE(scene.transport.sentTo(kMe)[0].header("Authorization")) << "the probe is anonymous";
}

// A 401 counts as up, since the service answered an anonymous request as it should. A 404 marks it
// down without fetching a model; a 500 or no network does both.
TEST(Probe, OutcomesSetTheServiceState)
{
    struct Case
    {
        const char* label;
        std::optional<int> status; // none: no network
        bool down;
        int downloads;
    };
    const Case cases[] = {{"200", 200, false, 0},
                          {"401", 401, false, 0},
                          {"404", 404, true, 0},
                          {"500", 500, true, 1},
                          {"no network", std::nullopt, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::AccountScene scene;
        if (c.status)
            scene.transport.reply(kMe, *c.status, "{}");
        else
            scene.transport.fail(kMe, -1009);
        Account& account = scene.account();
        scene.run(account.probeSignIn());
        EXPECT_EQ(account.signInServiceDown(), c.down);
        EXPECT_EQ(scene.log.modelDownloads, c.downloads);
        // While the service is down nobody could sign in, so the gate does not demand it; once it
        // is up, the sign-in is required again.
        EXPECT_EQ(CloudGate::current(), c.down ? Block::none : Block::signIn);
    }
}

// Back in the program while the service is marked down and nobody is signed in: a probe at once,
// not only at the next minute of the probe timer.
TEST(Probe, TheProgramBecomingActiveProbesAServiceMarkedDown)
{
    test::AccountScene scene;
    platform::sim::SimSessionEvents events;
    platform::ScopedSessionEvents scopedEvents{events};
    scene.transport.reply(kMe, 404, "{}");
    Account& account = scene.account();
    account.startObservers();
    scene.time.advance(1);
    ASSERT_TRUE(account.signInServiceDown()) << "no token: the launch probes and finds it down";
    ASSERT_EQ(scene.transport.sentTo(kMe).size(), 1u);

    // Past the 30 seconds that must lie between probes but short of the timer's minute, so the
    // second request can only come from the notification.
    scene.time.advance(31);
    notifications().post(notification::kApplicationBecameActive);
    scene.time.advance(1);
    EXPECT_EQ(scene.transport.sentTo(kMe).size(), 2u);
}

TEST(Probe, RepeatsEveryMinuteWhileDownAndAtMostOncePerThirtySeconds)
{
    test::AccountScene scene;
    scene.transport.reply(kMe, 404, "{}");
    Account& account = scene.account();
    scene.run(account.probeSignIn());
    ASSERT_TRUE(account.signInServiceDown());
    // Both calls fall within 30 seconds of the probe just run and must send nothing.
    account.probeIfDue();
    account.probeIfDue();
    scene.time.advance(1);
    EXPECT_EQ(scene.transport.sentTo(kMe).size(), 1u) << "within 30 s of the last probe";
    scene.time.advance(60);
    EXPECT_EQ(scene.transport.sentTo(kMe).size(), 2u);
    // Takes over from the 404 that has answered so far, so the timer's next probe finds the
    // service up.
    scene.transport.reply(kMe, 200, "{}");
    scene.time.advance(60);
    EXPECT_FALSE(account.signInServiceDown());
    const auto probes = scene.transport.sentTo(kMe).size();
    // Five minutes would bring about five more probes if the timer were still running.
    scene.time.advance(300);
    EXPECT_EQ(scene.transport.sentTo(kMe).size(), probes) << "the timer stops once it is up";
}

} // namespace
