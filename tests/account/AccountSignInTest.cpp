// Browser sign-in: the proof key, the login address, which callbacks are taken, and the code
// exchange with its retries, in virtual time over a scripted backend.
#include "account/SignInProof.h"
#include "platform/Defaults.h"
#include "tests/account/AccountTestSupport.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::account;

namespace {

// Plays a browser sign-in from login page to stored token, with a scripted transport answering the
// exchange requests. A test opens a page with startSignIn, builds the callback from that page's
// state, passes it to handleCallback and then advances the scene's clock, because the exchange
// runs only as virtual time moves. Tests of retries and of the keychain skip the browser and start
// exchangeCode directly. Scripted replies and the keychain's lock have to be in place before the
// exchange starts.
const QString kExchange = QStringLiteral("/api/auth/exchange");
// Holds what a successful exchange needs: a non-empty token and a user with an id. Later tests
// read back the token and the provider, so a change here has to be matched there.
const QByteArray kGoodAnswer =
    R"({"token":"qn_abc","user":{"id":"u1","email":"a@example.com","provider":"google"}})";

// Gives an empty string when the item is absent, so the size checks on challenge and state also
// fail if the item is missing.
QString queryValue(const QUrl& url, const QString& name)
{
    return QUrlQuery(url).queryItemValue(name);
}

// The callback the browser would bring back for the pending sign-in.
QUrl callbackFor(const QUrl& loginAddress, const QString& code = "c1")
{
    // Joining the state in unescaped works because it is base64url text, whose letters, digits,
    // hyphen and underscore need no percent-encoding.
    return QUrl("quillon://auth?code=" + code + "&state=" + queryValue(loginAddress, "state"));
}

TEST(SignInProof, ChallengeIsTheS256DigestInBase64Url)
{
    // The example pair of the proof-key standard.
    EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const QRegularExpression alphabet("^[A-Za-z0-9_-]+$");
    const QString verifier = randomBase64URL(kVerifierBytes);
    // 43 characters are 32 bytes without padding: ten groups of three bytes give 40, and the two
    // bytes left over give 3 more.
    EXPECT_EQ(verifier.size(), 43);
    EXPECT_TRUE(alphabet.match(verifier).hasMatch());
    // 16 bytes give 22 characters: 20 for the first 15 bytes and 2 for the last one.
    EXPECT_EQ(randomBase64URL(kStateBytes).size(), 22);
    // Two draws must differ. With 16 random bytes, a chance match is too unlikely to make this
    // fail.
    EXPECT_NE(randomBase64URL(kStateBytes), randomBase64URL(kStateBytes));
}

TEST(SignIn, LoginAddressCarriesLanguageChallengeStateAndMethod)
{
    test::AccountScene scene;
    scene.defaults->setString("apiBase", "https://backend.test/");
    const QUrl english = scene.account().startSignIn();
    EXPECT_EQ(english.path(), "/login/");
    EXPECT_EQ(queryValue(english, "challenge").size(), 43);
    EXPECT_EQ(queryValue(english, "state").size(), 22);
    EXPECT_FALSE(QUrlQuery(english).hasQueryItem("method"));
    EXPECT_TRUE(scene.account().waiting());

    // English has no language part in the path, while German puts "/de" in front of the same page.
    setUILanguage("de");
    const QUrl german = scene.account().startSignIn("google");
    EXPECT_EQ(german.path(), "/de/login/");
    // The method comes after the other items and is left out altogether when startSignIn gets
    // none, as the English address shows.
    EXPECT_EQ(QUrlQuery(german).queryItems().last().first, "method");
    EXPECT_EQ(queryValue(german, "method"), "google");
    // Each start draws a new state, which is what lets a callback be matched to one page and not
    // another.
    EXPECT_NE(queryValue(german, "state"), queryValue(english, "state"));
}

TEST(SignIn, CallbacksThatDoNotFinishThePendingSignInLeaveItPending)
{
    // The state a sign-in page carries, for the page opened last or an older one.
    enum class Page { newest, older };
    // ownLink is the expected result of handleCallback: true means the link was the app's to take,
    // even if it did not finish the sign-in. An empty error means that no message is shown.
    struct Case
    {
        const char* label;
        QString query; // "%1" stands for the state of the page
        Page page;
        bool ownLink;
        std::optional<QString> error;
    };
    // Only an answer bearing an older page's state earns a message. A link of the app's own that
    // lacks its state or code is taken silently, and a foreign scheme or host is turned down with
    // false.
    const Case cases[] = {
        {"an older page's answer", "quillon://auth?code=abc&state=%1", Page::older, true,
         L("account.olderPage")},
        {"an older page's answer without a code", "quillon://auth?state=%1", Page::older, true,
         L("account.olderPage")},
        {"no state", "quillon://auth?code=abc", Page::newest, true, std::nullopt},
        {"no code", "quillon://auth?state=%1", Page::newest, true, std::nullopt},
        {"an empty code", "quillon://auth?code=&state=%1", Page::newest, true, std::nullopt},
        {"another scheme", "https://example.com/auth?code=1", Page::newest, false, std::nullopt},
        {"another host", "quillon://elsewhere?code=1", Page::newest, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::AccountScene scene;
        Account& account = scene.account();
        // The order matters: the second start makes the first page the older one, and its state no
        // longer finishes a sign-in.
        const QUrl older = account.startSignIn();
        const QUrl newest = account.startSignIn("google");
        // Taken after both starts, so the comparison below shows whether the callback altered the
        // pending record in any way.
        const auto pending = scene.defaults->dictionary("authPending");
        const QUrl& page = c.page == Page::older ? older : newest;

        // For a query without "%1", arg returns the text unchanged (Qt logs a warning), so those
        // cases go through the same line.
        EXPECT_EQ(account.handleCallback(QUrl(c.query.arg(queryValue(page, "state")))), c.ownLink);
        // Gives a wrongly started exchange time to send its request. Without this step the check
        // for no requests could pass merely because the task had not run yet.
        scene.time.advance(5);
        EXPECT_FALSE(account.exchanging());
        EXPECT_TRUE(account.waiting()) << "the newest page can still finish";
        EXPECT_EQ(scene.defaults->dictionary("authPending"), pending);
        EXPECT_EQ(account.error(), c.error);
        EXPECT_TRUE(scene.transport.sentTo(kExchange).empty());
    }
}

TEST(SignIn, TheNewestPageStillFinishesAfterAnOlderOnesAnswer)
{
    test::AccountScene scene;
    scene.transport.reply(kExchange, 200, kGoodAnswer);
    Account& account = scene.account();
    const QUrl older = account.startSignIn();
    const QUrl newest = account.startSignIn();
    EXPECT_TRUE(account.handleCallback(callbackFor(older)));
    EXPECT_EQ(account.error(), L("account.olderPage"));
    EXPECT_TRUE(account.handleCallback(callbackFor(newest)));
    scene.time.advance(1);
    EXPECT_TRUE(account.signedIn());
    // Success also clears the message that the older page's answer left behind.
    EXPECT_EQ(account.error(), std::nullopt);
}

TEST(SignIn, AcceptedCallbackExchangesOnceAndSignsIn)
{
    test::AccountScene scene;
    scene.transport.reply(kExchange, 200, kGoodAnswer);
    Account& account = scene.account();
    const QUrl login = account.startSignIn();
    // Scheme and host are compared without regard to case.
    QUrl callback = callbackFor(login);
    callback.setScheme("QUILLON");
    callback.setHost("AUTH");
    EXPECT_TRUE(account.handleCallback(callback));
    scene.time.advance(1);

    EXPECT_TRUE(account.signedIn());
    EXPECT_FALSE(account.exchanging());
    EXPECT_EQ(account.user()->provider, QString("google"));
    // The keychain write runs on a thread of its own, outside virtual time, so it has to be waited
    // for before the stored token is read.
    ASSERT_TRUE(scene.finishTokenWrites());
    EXPECT_EQ(scene.storedToken(), QByteArray("qn_abc"));
    EXPECT_TRUE(scene.defaults->contains("accountCheckedAt"));
    EXPECT_FALSE(scene.defaults->contains("authPending"));
    const auto sent = scene.transport.sentTo(kExchange);
    // Has to stop the test on failure, since the next line indexes the first request.
    ASSERT_EQ(sent.size(), 1u);
    const auto body = parseJson(sent[0].body);
    // Ties both halves of the proof together: the verifier sent with the code must hash to the
    // challenge that the login address carried.
    EXPECT_EQ(pkceChallenge(body->toObject().value("verifier").toString()),
              queryValue(login, "challenge"));

    // The pending record is gone by now, so the repeated link is still taken as the app's own but
    // sends nothing: the count stays at 1.
    EXPECT_TRUE(account.handleCallback(callback)) << "the same link again";
    scene.time.advance(1);
    EXPECT_EQ(scene.transport.sentTo(kExchange).size(), 1u);
}

TEST(SignIn, CallbackTooLateIsIgnored)
{
    test::AccountScene scene;
    Account& account = scene.account();
    const QUrl login = account.startSignIn();
    // Exactly 600 seconds already counts as too late. The link is still recognised and returns
    // true, but no exchange follows.
    scene.time.advance(600);
    EXPECT_TRUE(account.handleCallback(callbackFor(login)));
    scene.time.advance(1);
    EXPECT_TRUE(scene.transport.sentTo(kExchange).empty());
}

TEST(SignIn, ExchangeFailuresEndAsThePartsSay)
{
    struct Case
    {
        const char* label;
        // May be shorter than the number of requests: "500 every time" lists one answer and
        // expects three requests.
        std::vector<std::pair<int, QByteArray>> answers;
        std::size_t requests;
        const char* errorKey;
        bool serviceDown;
        bool signedIn;
    };
    // 400, 401 and 404 end at the first answer, while 429, 500 and a 200 with an unusable body are
    // tried again, up to three requests in all. With 429 and then 200, the second request signs
    // in, so requests is 2 and no error remains. An expired code does not mark the service as
    // down.
    const Case cases[] = {
        {"404: no retry, service down", {{404, "{}"}}, 1, "account.serviceDown2", true, false},
        {"400: the code expired", {{400, "{}"}}, 1, "account.expired", false, false},
        {"401: the code expired", {{401, "{}"}}, 1, "account.expired", false, false},
        {"500 every time", {{500, "{}"}}, 3, "account.serviceDown2", true, false},
        {"429 is retried", {{429, "{}"}, {200, kGoodAnswer}}, 2, nullptr, false, true},
        {"no token is a bad answer", {{200, R"({"user":{"id":"u"}})"}}, 3, "account.serviceDown2",
         true, false},
        {"an empty token", {{200, R"({"token":"","user":{"id":"u"}})"}}, 3,
         "account.serviceDown2", true, false},
        {"a user without id", {{200, R"({"token":"t","user":{"name":"x"}})"}}, 3,
         "account.serviceDown2", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::AccountScene scene;
        for (const auto& [status, body] : c.answers)
            scene.transport.reply(kExchange, status, body);
        Account& account = scene.account();
        // Runs the task to its end, retry waits included, and then waits for token writes, so the
        // stored token checked below is final.
        scene.run(account.exchangeCode("code", "verifier"));
        EXPECT_EQ(scene.transport.sentTo(kExchange).size(), c.requests);
        EXPECT_EQ(account.error(), c.errorKey ? std::optional(L(c.errorKey)) : std::nullopt);
        EXPECT_EQ(account.signInServiceDown(), c.serviceDown);
        EXPECT_EQ(account.signedIn(), c.signedIn);
        EXPECT_FALSE(account.exchanging());
        if (!c.signedIn) {
            EXPECT_FALSE(scene.storedToken().has_value()) << "nothing is stored on failure";
            EXPECT_FALSE(scene.defaults->contains("accountCheckedAt"));
        }
    }
}

TEST(SignIn, RetriesWaitOneAndThenTwoSeconds)
{
    test::AccountScene scene;
    scene.transport.reply(kExchange, 500, "{}");
    Account& account = scene.account();
    // Spawned and not run to its end, because the test has to look between the attempts.
    spawn(mainExecutor(), account.exchangeCode("code", "verifier"));
    // Takes a step, not a point in time: the steps 0.5, 0.6, 1.8 and 0.2 add up to 3.1 seconds.
    // The requests fall at 0, 1 and 3 seconds, the last being the 1 second wait plus the 2 second
    // one.
    const auto requestsAt = [&](double seconds) {
        scene.time.advance(seconds);
        return scene.transport.sentTo(kExchange).size();
    };
    EXPECT_EQ(requestsAt(0.5), 1u);
    EXPECT_EQ(requestsAt(0.6), 2u); // 1.1 s
    EXPECT_EQ(requestsAt(1.8), 2u); // 2.9 s
    EXPECT_EQ(requestsAt(0.2), 3u); // 3.1 s
    // Long enough for a fourth attempt to show up if the retries did not stop at three.
    scene.time.advance(10);
    EXPECT_EQ(scene.transport.sentTo(kExchange).size(), 3u);
    EXPECT_EQ(scene.log.modelDownloads, 1) << "the on-device model is fetched meanwhile";
}

TEST(SignIn, KeychainRefusalStillSignsInAndAlertsOnceIdle)
{
    test::AccountScene scene;
    scene.transport.reply(kExchange, 200, kGoodAnswer);
    scene.keychain.setLocked(true);
    Account& account = scene.account();
    bool busy = true;
    account.isBusy = [&busy] { return busy; };
    scene.run(account.exchangeCode("code", "verifier"));
    EXPECT_TRUE(account.signedIn());
    // The keychain refused the token, so this value can only come from the store's memory.
    EXPECT_EQ(AccessTokenStore::shared().currentToken(), QString("qn_abc"));
    EXPECT_EQ(scene.log.keychainAlerts, 0) << "held back while the user is busy";
    // Time alone must not release the alert while isBusy still answers true.
    scene.time.advance(3);
    EXPECT_EQ(scene.log.keychainAlerts, 0);
    busy = false;
    // The alert follows within a second of the user becoming idle, and the further five seconds
    // show that it does not repeat.
    scene.time.advance(1);
    EXPECT_EQ(scene.log.keychainAlerts, 1);
    scene.time.advance(5);
    EXPECT_EQ(scene.log.keychainAlerts, 1);
}

} // namespace
