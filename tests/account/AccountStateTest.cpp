// The account's state: the profile record, the cloud gate's rules, the token store's three
// outcomes and its cache, and the gate read from many threads while it changes.
#include "account/AccountUser.h"
#include "services/CloudGate.h"
#include "tests/account/AccountTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace quillon;
using namespace quillon::account;
using CloudGate::Block;

namespace {

// Generous: the simulated keychain answers at once.
constexpr Seconds kWriteWait{10};

// A profile is all or nothing: it must be an object with a string id, and one field of the wrong
// type refuses the whole record. A null field counts as absent, and unknown keys such as "extra"
// are ignored.
TEST(AccountUser, DecodesOnlyProfilesWithAStringId)
{
    struct Case
    {
        const char* label;
        const char* json;
        // Empty where the decoder has to refuse the JSON.
        std::optional<AccountUser> expected;
    };
    const Case cases[] = {
        {"a string", R"("u1")", std::nullopt},
        {"an array", R"([{"id":"u1"}])", std::nullopt},
        {"no id", R"({"email":"a@example.com"})", std::nullopt},
        {"a number id", R"({"id":7})", std::nullopt},
        {"a wrong type fails the whole record", R"({"id":"u1","email":5})", std::nullopt},
        {"only an id", R"({"id":"u1"})", AccountUser{.id = "u1"}},
        {"null flags are absent", R"({"id":"u1","is_admin":null,"name":null})",
         AccountUser{.id = "u1"}},
        {"every field", R"({"id":"u1","email":"e@example.com","name":"N","avatar_url":"https://a",
                            "provider":"google","is_admin":false,"extra":[1]})",
         AccountUser{.id = "u1", .email = "e@example.com", .name = "N", .avatarURL = "https://a",
                     .provider = "google", .isAdmin = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto parsed = parseJson(QByteArray(c.json));
        // The text has to be valid JSON first, so that a refusal below comes from the profile
        // decoder and not from the parser. It also guards the dereference on the next line.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(userFromJSON(&*parsed), c.expected);
    }
    // A null pointer is accepted as input and gives no user.
    EXPECT_EQ(userFromJSON(nullptr), std::nullopt);
}

// The output is compared as text because the key order is part of the check: provider is written
// before avatar_url, although the initialiser names them the other way round. The unset name is
// left out and not written as null.
TEST(AccountUser, EncodesPresentFieldsInItsKeyOrder)
{
    const AccountUser user{.id = "u1", .email = "e@example.com", .avatarURL = "https://a",
                           .provider = "email", .isAdmin = true};
    EXPECT_EQ(QString::fromUtf8(writeJson(user.toJson())).toStdString(),
              R"({"id":"u1","email":"e@example.com","provider":"email","avatar_url":"https://a","is_admin":true})");
}

// Each scene has its own block, so its settings, keychain and account are gone before the next
// scene puts its own in place.
TEST(AccountState, StartsFromTheStoredProfile)
{
    {
        test::AccountScene scene;
        EXPECT_FALSE(scene.account().signedIn());
        EXPECT_TRUE(scene.account().needsSignIn());
        EXPECT_EQ(CloudGate::current(), Block::signIn);
    }
    {
        test::AccountScene scene;
        // Has to come before the first account() call, which creates the account and so fixes its
        // starting state.
        scene.storeUser(R"({"id":"u1","name":"Ann"})");
        EXPECT_TRUE(scene.account().signedIn());
        EXPECT_EQ(scene.account().user(), (AccountUser{.id = "u1", .name = "Ann"}));
        EXPECT_EQ(CloudGate::current(), Block::none);
    }
    {
        test::AccountScene scene;
        scene.storeUser(R"({"name":"no id"})");
        // A stored profile that cannot be decoded still counts as signed in. Only the user is
        // missing, so callers must not take signedIn() to mean that user() holds a value.
        EXPECT_TRUE(scene.account().signedIn());
        EXPECT_EQ(scene.account().user(), std::nullopt);
        EXPECT_TRUE(scene.defaults->contains("accountUser")) << "the setting is left untouched";
    }
}

TEST(AccountState, SavedUserIsRestoredEqualAtTheNextStart)
{
    // isAdmin is set to false and not left out, so the round trip also shows that false is kept
    // apart from absent.
    const AccountUser user{.id = "u9", .email = "x@example.com", .isAdmin = false};
    test::AccountScene first;
    first.account().saveUser(user);
    const QByteArray stored = first.defaults->data("accountUser").value();

    test::AccountScene next;
    // Only the stored bytes pass from one scene to the other, so equality depends on what saveUser
    // wrote and on nothing held in memory.
    next.defaults->setObject("accountUser", stored);
    EXPECT_EQ(next.account().user(), user);
}

TEST(AccountState, CloudGateFollowsTheRules)
{
    struct Case
    {
        bool updateRequired;
        bool featureOn;
        bool signedIn;
        bool serviceDown;
        Block expected;
    };
    // The rules apply in order. A required update blocks even with the account feature off; then a
    // feature that is off, a signed-in user or a sign-in service that is down each open the gate.
    // What remains, feature on, signed out and service up, asks for sign-in, as in the last row.
    const Case cases[] = {
        {true, false, true, true, Block::update},   {false, false, false, false, Block::none},
        {false, true, true, false, Block::none},    {false, true, false, true, Block::none},
        {false, true, false, false, Block::signIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.updateRequired << c.featureOn << c.signedIn
                                          << c.serviceDown);
        test::AccountScene scene;
        // Set before account() is first called, like the other settings a scene prepares.
        scene.defaults->setBool("featureAccount", c.featureOn);
        Account& account = scene.account();
        account.setUser(c.signedIn ? std::optional(AccountUser{.id = "u"}) : std::nullopt);
        account.setSignedIn(c.signedIn);
        account.setUpdateRequired(c.updateRequired);
        account.setSignInServiceDown(c.serviceDown);
        EXPECT_EQ(CloudGate::current(), c.expected);
    }
}

// Each round the main thread changes the account, then waits until every reader has read the
// gate once since the change: each such read must give the new block, so a change that does not
// reach the gate, or reaches it late, fails. Meanwhile the readers keep reading.
TEST(AccountState, GateReadFromManyThreadsWhileItChanges)
{
    test::AccountScene scene;
    Account& account = scene.account();
    constexpr int kReaders = 4;
    constexpr int kRounds = 400;
    const auto blockOfRound = [](int round) {
        return round % 2 == 0 ? Block::none : Block::signIn; // signed in on even rounds
    };
    // A hang guard for a reader that never catches up, not a timing rule.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Stored after the account has changed, so a reader that sees round n may expect the gate to
    // show that change already. Starts at -1 so that readers check nothing before round 0 is in
    // place.
    std::atomic<int> round{-1}; // the last round whose change is stored
    // Tells the main thread when it may go on: each round adds one read per reader.
    std::atomic<int> reads{0};  // reads that followed a change, over all readers
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i)
        readers.emplace_back([&] {
            // Ends once round 399 is checked. No round is skipped, because the main thread holds
            // the next change back until all four readers have counted this one.
            for (int checked = -1; checked < kRounds - 1;) {
                // The round must be loaded before the gate is read. In the other order, a block
                // from before the change could be paired with the new round and counted as wrong.
                const int now = round.load();
                const Block block = CloudGate::current();
                if (now > checked) {
                    if (block != blockOfRound(now))
                        ++wrong;
                    checked = now;
                    // Comes after the wrong count is updated, since this increment may let the
                    // main thread make the next change.
                    ++reads;
                }
                // Lets the thread end even if the main thread has stopped making changes, so the
                // joins below cannot hang.
                if (std::chrono::steady_clock::now() > giveUp)
                    return;
            }
        });
    for (int next = 0; next < kRounds; ++next) {
        account.setSignedIn(next % 2 == 0);
        round.store(next);
        // The target is cumulative: 4 reads after round 0, 8 after round 1 and 1600 after round
        // 399.
        while (reads.load() < (next + 1) * kReaders && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
    }
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(reads, kRounds * kReaders) << "a reader did not see every change";
    EXPECT_EQ(wrong, 0);
    // The last round is 399, which is odd, so the account ends signed out.
    EXPECT_EQ(CloudGate::current(), Block::signIn);
}

TEST(AccessTokenStore, TellsNotFoundFromFailedAndCachesWhatItFound)
{
    test::AccountScene scene;
    auto& tokens = AccessTokenStore::shared();

    // Finding nothing is a result of its own, distinct from a refused read, and it is remembered
    // as well.
    EXPECT_EQ(tokens.read().state, TokenRead::State::notFound);
    scene.storeToken("late");
    // storeToken resets the cache; a known absence would otherwise be answered from memory.
    EXPECT_EQ(tokens.currentToken(), QString("late"));
    // Writes to the keychain directly, past the token store, so the store has no way of noticing
    // the change.
    scene.keychain.setItem(AccessTokenStore::keychainService(), "token", "changed underneath");
    EXPECT_EQ(tokens.currentToken(), QString("late")) << "answered from the cache";

    // Without this reset the read below would be answered from the cache and never meet the locked
    // keychain.
    tokens.resetCache();
    scene.keychain.setLocked(true);
    const TokenRead failed = tokens.read();
    EXPECT_EQ(failed.state, TokenRead::State::failed);
    EXPECT_EQ(failed.keychainStatus, platform::sim::SimKeychain::kRefusedStatus);
    // currentToken() gives no token for a failed read as well, so only read() tells a failure from
    // an absence.
    EXPECT_EQ(tokens.currentToken(), std::nullopt);
    scene.keychain.setLocked(false);
    EXPECT_EQ(tokens.currentToken(), QString("changed underneath")) << "a failure is not cached";
}

TEST(AccessTokenStore, ReadsBytesThatAreNotUtf8AsNoToken)
{
    test::AccountScene scene;
    // The bytes FF and FE never occur in valid UTF-8. The result is notFound and not failed,
    // because the keychain itself did answer.
    scene.keychain.setItem(AccessTokenStore::keychainService(), "token", QByteArray("\xff\xfe", 2));
    EXPECT_EQ(AccessTokenStore::shared().read().state, TokenRead::State::notFound);
}

TEST(AccessTokenStore, SaveReplacesTheItemAndServesTheProcessWhenTheStoreRefuses)
{
    test::AccountScene scene;
    scene.storeToken("old");
    // Waits for the write to finish, as it runs on another thread. A result of 0 means the
    // keychain accepted the token.
    EXPECT_EQ(AccessTokenStore::shared().save("new")->waitFor(kWriteWait), std::optional(0));
    EXPECT_EQ(scene.storedToken(), QByteArray("new"));

    scene.keychain.setLocked(true);
    EXPECT_NE(AccessTokenStore::shared().save("kept in memory")->waitFor(kWriteWait),
              std::optional(0));
    // The refused token replaces "new" in memory, so this process goes on with the latest one.
    EXPECT_EQ(AccessTokenStore::shared().currentToken(), QString("kept in memory"));
    scene.keychain.setLocked(false);
    // Dropping the cache stands in for a restart: whatever lived only in memory is lost, and the
    // next read goes back to the keychain.
    AccessTokenStore::shared().resetCache();
    EXPECT_NE(AccessTokenStore::shared().currentToken(), QString("kept in memory"))
        << "a new process does not see a token that could not be stored";
}

TEST(AccessTokenStore, TheTestBuildKeepsATokenOfItsOwn)
{
    TestBuildHooks production;
    // The name depends on the hooks in force at the moment of the call, so it has to be read
    // before the second set is put in place.
    const QString productionService = AccessTokenStore::keychainService();
    TestBuildHooks testBuild;
    // The bundle id alone switches the service name, which keeps a test build from reading or
    // replacing the token of the installed app.
    testBuild.bundleId = TestBuild::testBundleId();
    EXPECT_EQ(productionService, "quillon.mac.session");
    EXPECT_EQ(AccessTokenStore::keychainService(), "quillon.mac.test.session");
}

} // namespace
