// The backend client against the mock backend on loopback, over the real libcurl transport:
// the headers of each kind of request, the handling of each kind of reply, time-outs, redirects,
// connection facts and the refusals handed to the account.
#include "platform/MemoryDefaults.h"
#include "services/AccountLink.h"
#include "services/Backend.h"
#include "services/CurlTransport.h"
#include "services/HttpTransport.h"
#include "services/L.h"
#include "services/TestBuild.h"
#include "services/UrlError.h"
#include "tests/support/MockBackend.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::MockBackend;
using quillon::testing::runOnMainLoop;
using quillon::testing::ScopedEnvironment;

namespace {

// One call of the account's refusal handler, written down as it arrives so that a test can compare
// it after the request has ended.
struct Refusal
{
    int status;
    std::optional<QString> code;
    std::optional<QString> token;
    // Worked out inside the handler, so it tells where the handler ran and not where the test
    // reads the record.
    bool onMainThread;
};

// Each test gets its own mock, transport, settings and hooks. The order of the members matters:
// each one that leans on another is declared after it, and destruction runs the other way round,
// so the transport is gone before the mock it talked to.
class BackendOverLoopback : public ::testing::Test
{
protected:
    BackendOverLoopback()
    {
        // Fixes the language, so that the locale header checked below is "en" whatever the machine
        // is set to.
        m_localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        // Reads the member at the moment of the call, so a test can change m_storedToken between
        // two requests.
        m_account.readToken = [this] { return m_storedToken; };
        m_account.handleRefusal = [this](int status, std::optional<QString> code,
                                         std::optional<QString> token) {
            m_refusals.push_back(
                {status, code, token,
                 QThread::currentThread() == QCoreApplication::instance()->thread()});
        };
    }

    // Runs the request to its end on the main loop and hands back the reply, failed or not, so
    // that a test can look at the error. The path is given without its leading slash, while the
    // mock files it with one: "api/check" here is "/api/check" in lastTo and script.
    Backend::Reply<JsonObject> send(QString path, QString method,
                                    Backend::RequestOptions options = {})
    {
        return runOnMainLoop(
                   Backend::request(std::move(path), std::move(method), std::move(options)))
            ->get();
    }
    // Sends a request that must succeed.
    void sendOk(QString path, QString method, Backend::RequestOptions options = {})
    {
        const Backend::Reply<JsonObject> reply =
            send(std::move(path), std::move(method), std::move(options));
        // A failure is noted with its description but does not stop the test. The error is read
        // only when the reply holds one.
        EXPECT_TRUE(reply) << (reply ? "" : reply.error().description().toStdString());
    }

    // Lets work posted to the main executor (a refusal hand-off) run.
    void settle()
    {
        // Several rounds, because an event handled in one round may post another. This does not
        // wait for work that a different thread has yet to post; a test that needs that must
        // repeat the call until a deadline.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }

    // Declared first because m_api below needs its address, and so destroyed last, after the
    // transport has closed its connections.
    MockBackend m_mock;
    // A transport of the test's own: its end closes the connections it kept open, so the mock
    // stops at once instead of waiting out their keep-alive.
    CurlTransport m_curl;
    // Puts m_curl in use for the requests of this test. It refers to m_curl and so has to come
    // after it.
    ScopedHttpTransport m_transport{m_curl};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    ScopedEnvironment m_api{"QUILLON_API", m_mock.baseAddress().toUtf8()};
    // Holds no value, so a bypass set in the environment of the test run does not get into the
    // tests. A test that wants one declares its own.
    ScopedEnvironment m_bypass{"QUILLON_BYPASS", std::nullopt};
    TestBuildHooks m_build;
    LocalisationHooks m_localisation;
    // The token a test starts with; it is the one behind each "Bearer stored-token" expected
    // below.
    StoredToken m_storedToken = StoredToken::found(QStringLiteral("stored-token"));
    AccountLink m_account;
    // Grows with each hand-off, so a test that sends several refused requests has to clear it in
    // between.
    std::vector<Refusal> m_refusals;
};

// The options and the stored token go in; the last two fields say what must come out. An empty
// authorization means that the header must be missing altogether, not that it is blank.
struct HeaderCase
{
    const char* label;
    const char* method;
    Backend::RequestOptions options;
    StoredToken stored;
    std::optional<std::string> authorization;
    bool device;
};

TEST_F(BackendOverLoopback, EachKindOfRequestCarriesItsHeaders)
{
    // The cases fix an order of precedence: anonymous beats a token given by the caller, and that
    // token beats the stored one. Anonymous also drops the device header, while a missing or
    // unreadable stored token costs only the authorization and the request still goes out.
    const HeaderCase cases[] = {
        {"POST with the stored token",
         "POST",
         {},
         StoredToken::found("stored-token"),
         "Bearer stored-token",
         true},
        {"GET", "GET", {}, StoredToken::found("stored-token"), "Bearer stored-token", true},
        {"the caller's own token",
         "POST",
         {.token = QStringLiteral("own-token")},
         StoredToken::found("stored-token"),
         "Bearer own-token",
         true},
        {"anonymous",
         "POST",
         {.token = QStringLiteral("own-token"), .anonymous = true},
         StoredToken::found("stored-token"),
         std::nullopt,
         false},
        {"device off",
         "POST",
         {.device = false},
         StoredToken::found("stored-token"),
         "Bearer stored-token",
         false},
        {"no stored token", "POST", {}, StoredToken::notFound(), std::nullopt, true},
        {"the token store failed", "POST", {}, StoredToken::failed(-25300), std::nullopt, true},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.label);
        m_storedToken = c.stored;
        sendOk(QStringLiteral("api/check"), QString::fromUtf8(c.method), c.options);
        // The cases share one path, so the latest request to it is the one just sent.
        const auto received = m_mock.lastTo("/api/check");
        ASSERT_TRUE(received);
        EXPECT_EQ(received->method, c.method);
        // Both sides are optional, so a case without a token passes only if the header is absent.
        EXPECT_EQ(received->header("authorization"), c.authorization);
        EXPECT_EQ(received->header("x-quillon-device").has_value(), c.device);
        EXPECT_EQ(received->header("x-quillon-version"), "0.1.0");
        EXPECT_EQ(received->header("x-quillon-locale"), "en");
        EXPECT_FALSE(received->header(kPreviewBypassHeader));
    }
}

TEST_F(BackendOverLoopback, GetSendsNoBodyAndPostSendsJsonOrAnEmptyObject)
{
    // The body is given on purpose: a GET has to drop it, together with its content type.
    sendOk(QStringLiteral("api/get"), QStringLiteral("GET"), {.body = JsonObject{{"ignored", true}}});
    sendOk(QStringLiteral("api/empty"), QStringLiteral("POST"));
    sendOk(QStringLiteral("api/full"), QStringLiteral("POST"),
         {.body = JsonObject{{"b", "x/y"}, {"a", 1}}});

    const auto get = m_mock.lastTo("/api/get");
    EXPECT_EQ(get->body, "");
    EXPECT_FALSE(get->header("content-type"));
    const auto empty = m_mock.lastTo("/api/empty");
    EXPECT_EQ(empty->body, "{}");
    EXPECT_EQ(empty->header("content-type"), "application/json");
    // Compared as text, which also fixes that keys stay in the order given, "b" before "a", and
    // that the slash is not escaped.
    EXPECT_EQ(m_mock.lastTo("/api/full")->body, R"({"b":"x/y","a":1})");
}

// The settings are a new in-memory store for each test, so the first request finds no identifier
// and has to make one.
TEST_F(BackendOverLoopback, TheDeviceIdentifierIsMadeOnceInLowerCaseAndKept)
{
    sendOk(QStringLiteral("api/one"), QStringLiteral("POST"));
    sendOk(QStringLiteral("api/two"), QStringLiteral("POST"));
    const auto first = m_mock.lastTo("/api/one")->header("x-quillon-device");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 36u);
    EXPECT_EQ(QString::fromStdString(*first), QString::fromStdString(*first).toLower());
    // The second request carries the same value, so it was read back and not made again.
    EXPECT_EQ(m_mock.lastTo("/api/two")->header("x-quillon-device"), first);
    // The value sent is the value stored, under the key that later requests depend on.
    EXPECT_EQ(platform::settings()->string("deviceID"), QString::fromStdString(*first));
}

TEST_F(BackendOverLoopback, ThePreviewBypassGoesOutFromTheTestBuildOnly)
{
    // Set for both requests, so that the bundle identifier changed between them is the only thing
    // that can decide whether the header goes out.
    ScopedEnvironment value{"QUILLON_BYPASS", "preview-secret"};
    sendOk(QStringLiteral("api/production"), QStringLiteral("POST"));
    m_build.bundleId = TestBuild::testBundleId();
    sendOk(QStringLiteral("api/test-build"), QStringLiteral("POST"));

    EXPECT_FALSE(m_mock.lastTo("/api/production")->header(kPreviewBypassHeader));
    EXPECT_EQ(m_mock.lastTo("/api/test-build")->header(kPreviewBypassHeader), "preview-secret");
}

// The description is compared for "http" and "badResponse" only; the parse cases leave it empty
// because their text is not checked.
struct ReplyCase
{
    const char* label;
    MockBackend::Answer answer;
    // "object", "badResponse", "parse" or "http"
    const char* outcome;
    QString description;
};

TEST_F(BackendOverLoopback, OnlyA200WithAJsonObjectSucceeds)
{
    const std::string longBody(1000, 'x');
    // Only status 200 counts as success: the 201 carries a good object and still fails as "http".
    // An array is valid JSON of the wrong shape and gives "badResponse", whereas an empty body and
    // a bare 5 count as unparsable. Error text is cut to 200 characters, so 1000 times "x" comes
    // back as 200, and a body that is not UTF-8 leaves nothing after the status.
    const ReplyCase cases[] = {
        {"200 object", {.body = R"({"a":1})"}, "object", {}},
        {"200 array", {.body = "[]"}, "badResponse", "quillon.app: bad response"},
        {"200 empty", {.body = "", .contentType = "text/plain"}, "parse", {}},
        {"200 scalar", {.body = "5"}, "parse", {}},
        {"201", {.status = 201, .body = R"({"a":1})"}, "http", "quillon.app 201: {\"a\":1}"},
        {"500 with a long body",
         {.status = 500, .body = longBody, .contentType = "text/plain"},
         "http",
         "quillon.app 500: " + QString(200, u'x')},
        {"500 not UTF-8",
         {.status = 500, .body = "\xff\xfe", .contentType = "text/plain"},
         "http",
         "quillon.app 500: "},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Replaces the answer of the case before, as all cases use the same path.
        m_mock.script("/api/reply", c.answer);
        const Backend::Reply<JsonObject> reply =
            send(QStringLiteral("api/reply"), QStringLiteral("POST"));
        // Held as a string so that the comparisons below are of the text and not of pointers.
        const std::string expected = c.outcome;
        if (expected == "object") {
            ASSERT_TRUE(reply);
            EXPECT_EQ(*reply, (JsonObject{{"a", 1}}));
            continue;
        }
        // Has to stop the test here, since error() below is meaningful only for a failed reply.
        ASSERT_FALSE(reply) << "the request succeeded";
        const Backend::Failure& failure = reply.error();
        // The kind that came back picks the check, and each branch then confirms that the case
        // expected that kind. A kind that no case expects ends in the default branch and fails.
        switch (failure.kind()) {
        case Backend::Failure::Kind::http:
            EXPECT_EQ(expected, "http");
            EXPECT_EQ(failure.description(), c.description);
            break;
        case Backend::Failure::Kind::badResponse:
            EXPECT_EQ(expected, "badResponse");
            EXPECT_EQ(failure.description(), c.description);
            break;
        case Backend::Failure::Kind::unparsable:
            EXPECT_EQ(expected, "parse");
            break;
        default:
            ADD_FAILURE() << "another failure: " << failure.description().toStdString();
        }
    }
}

TEST_F(BackendOverLoopback, ATimeOutIsRecognisedAsSuch)
{
    // The answer is held back for 5 seconds against a limit of 0.3, so the client must give up
    // long before the mock replies.
    m_mock.script("/api/slow", MockBackend::Answer{.delaySeconds = 5});
    std::optional<Backend::Connection> facts;
    const Backend::Reply<JsonObject> reply =
        send(QStringLiteral("api/slow"), QStringLiteral("POST"),
             {.timeout = 0.3, .metrics = [&](const Backend::Connection& connection) {
                  // Copied out, because the reference is the callback's argument and the checks
                  // come after the request has ended.
                  facts = connection;
              }});
    ASSERT_FALSE(reply);
    EXPECT_EQ(Backend::failureKind(reply.error()), "timeout");
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->failure, "timeout");
    // No reply arrived, so there is no status to report.
    EXPECT_FALSE(facts->status);
    // The limit is 300 ms; the 50 ms below it leave room for timers that fire a little early.
    EXPECT_GE(facts->ms, 250);
}

TEST_F(BackendOverLoopback, NothingAnsweringIsOffline)
{
    // Takes the place of the mock's address until the end of the test, with a loopback port where
    // no server is expected to listen.
    ScopedEnvironment closed{"QUILLON_API", "http://127.0.0.1:1"};
    const Backend::Reply<JsonObject> reply = send(QStringLiteral("api/nobody"), QStringLiteral("GET"));
    ASSERT_FALSE(reply);
    EXPECT_EQ(Backend::failureKind(reply.error()), "offline");
}

TEST_F(BackendOverLoopback, PlainHttpIsRefusedForAHostOtherThanThisMachine)
{
    ScopedEnvironment remote{"QUILLON_API", "http://example.com"};
    std::optional<Backend::Connection> facts;
    const Backend::Reply<JsonObject> reply =
        send(QStringLiteral("api/x"), QStringLiteral("POST"),
             {.metrics = [&](const Backend::Connection& c) { facts = c; }});
    ASSERT_FALSE(reply);
    EXPECT_EQ(Backend::failureKind(reply.error()), "url_-1022");
    // The facts callback runs for a refused request too, and gives the same word as failureKind.
    EXPECT_EQ(facts->failure, "url_-1022");

    // Still plain HTTP, and only the host differs from the refused address, so the host is what
    // decides. Declared after "remote", it is also undone before it.
    ScopedEnvironment local{"QUILLON_API",
                            QStringLiteral("http://localhost:%1").arg(m_mock.port()).toUtf8()};
    sendOk(QStringLiteral("api/x"), QStringLiteral("POST"));
}

TEST_F(BackendOverLoopback, AnUntrustedCertificateIsNeverAccepted)
{
    MockBackend secure(MockBackend::Scheme::httpsSelfSigned);
    // Declared after the server it will talk to, so that its connections are closed before that
    // server stops.
    CurlTransport ownCurl;
    ScopedHttpTransport ownTransport{ownCurl};
    ScopedEnvironment address{"QUILLON_API", secure.baseAddress().toUtf8()};
    const Backend::Reply<JsonObject> reply = send(QStringLiteral("api/x"), QStringLiteral("POST"));
    ASSERT_FALSE(reply);
    EXPECT_EQ(Backend::failureKind(reply.error()), "url_-1202");
    // The failure comes before any HTTP request is delivered, so the server has seen neither the
    // path nor the token.
    EXPECT_TRUE(secure.received().empty());
}

TEST_F(BackendOverLoopback, RedirectsKeepTheTokenOnlyWithinTheOrigin)
{
    // A second server with its own address, and so another origin for the client.
    MockBackend other;
    CurlTransport ownCurl;
    ScopedHttpTransport ownTransport{ownCurl};
    // A 307 keeps the method and the body, which is why the body is checked again where the
    // request lands.
    m_mock.script("/api/same", MockBackend::Answer{.status = 307, .location = "/api/landed"});
    m_mock.script("/api/away", MockBackend::Answer{.status = 307,
                                                   .location = other.baseAddress().toStdString() +
                                                               "/api/landed"});
    // Makes this the test build with a bypass set, so the header would go out at first. Without
    // that, its absence at the other origin would prove nothing.
    m_build.bundleId = TestBuild::testBundleId();
    ScopedEnvironment value{"QUILLON_BYPASS", "preview-secret"};

    sendOk(QStringLiteral("api/same"), QStringLiteral("POST"), {.body = JsonObject{{"k", 1}}});
    const auto within = m_mock.lastTo("/api/landed");
    ASSERT_TRUE(within);
    EXPECT_EQ(within->header("authorization"), "Bearer stored-token");
    EXPECT_EQ(within->body, R"({"k":1})");

    sendOk(QStringLiteral("api/away"), QStringLiteral("POST"));
    const auto elsewhere = other.lastTo("/api/landed");
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(elsewhere->header("authorization"));
    EXPECT_FALSE(elsewhere->header(kPreviewBypassHeader));
    // The request as a whole still arrives with its ordinary headers; only the token and the
    // bypass are held back.
    EXPECT_TRUE(elsewhere->header("x-quillon-version"));
}

// Uses the transport directly, beneath Backend::request, so the test sees the bare status and
// location. The request is taken by value and moved into an exchange that lives in the coroutine,
// so both last until the reply is there.
Task<HttpOutcome> exchangeOnce(HttpRequest request)
{
    HttpExchange exchange{.request = std::move(request)};
    co_return co_await exchange;
}

// A check that must see a redirect itself (the sign-in page's way back to the program) asks for
// it to be reported; everything else follows it.
TEST_F(BackendOverLoopback, AReportedRedirectReachesTheCallerWithItsStatusAndLocation)
{
    m_mock.script("/login", MockBackend::Answer{.status = 302, .location = "/landed"});
    const QUrl login(m_mock.baseAddress() + QStringLiteral("/login"));

    // The reported request has to come first: the check that "/landed" was not asked for holds
    // only until the followed one below has gone there.
    const HttpOutcome reported =
        runOnMainLoop(exchangeOnce({.url = login, .redirects = HttpRequest::Redirects::report}))
            ->get();
    ASSERT_TRUE(reported.reply);
    EXPECT_EQ(reported.reply->status, 302);
    // Resolved against the request's address, as the caller would follow it.
    EXPECT_EQ(reported.reply->location,
              (m_mock.baseAddress() + QStringLiteral("/landed")).toUtf8());
    EXPECT_FALSE(m_mock.lastTo("/landed")) << "a reported redirect is not followed";

    const HttpOutcome followed = runOnMainLoop(exchangeOnce({.url = login}))->get();
    ASSERT_TRUE(followed.reply);
    EXPECT_EQ(followed.reply->status, 200);
    // A location is given only for a redirect left to the caller, not for one already followed.
    EXPECT_TRUE(followed.reply->location.isEmpty());
    EXPECT_TRUE(m_mock.lastTo("/landed"));
}

TEST_F(BackendOverLoopback, ASeeOtherRedirectBecomesAGetAndPlainHttpAwayIsRefused)
{
    // Unlike the 307 above, a 303 turns the POST into a GET, so the body {"k":1} must not go
    // along.
    m_mock.script("/api/see-other", MockBackend::Answer{.status = 303, .location = "/api/result"});
    m_mock.script("/api/downgrade",
                  MockBackend::Answer{.status = 302, .location = "http://example.com/api"});

    sendOk(QStringLiteral("api/see-other"), QStringLiteral("POST"), {.body = JsonObject{{"k", 1}}});
    EXPECT_EQ(m_mock.lastTo("/api/result")->method, "GET");
    EXPECT_EQ(m_mock.lastTo("/api/result")->body, "");

    // The first address is allowed, being on this machine. The rule on plain HTTP is applied again
    // to the address redirected to, and gives the same failure as a direct request there.
    const Backend::Reply<JsonObject> refused =
        send(QStringLiteral("api/downgrade"), QStringLiteral("GET"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(Backend::failureKind(refused.error()), "url_-1022");
}

TEST_F(BackendOverLoopback, ConnectionFactsTellANewConnectionFromAReusedOne)
{
    std::vector<Backend::Connection> facts;
    const Backend::RequestOptions options{
        .metrics = [&](const Backend::Connection& c) { facts.push_back(c); }};
    sendOk(QStringLiteral("api/first"), QStringLiteral("POST"), options);
    sendOk(QStringLiteral("api/second"), QStringLiteral("POST"), options);

    ASSERT_EQ(facts.size(), 2u);
    // The transport belongs to this test alone, so no connection can be left over from an earlier
    // one and the first request has to open its own.
    EXPECT_EQ(facts[0].reused, false);
    EXPECT_TRUE(facts[0].connectMs);
    EXPECT_EQ(facts[0].status, 200);
    EXPECT_FALSE(facts[0].failure);
    EXPECT_EQ(facts[1].reused, true);
    // Nothing was connected for the second request, so there is no connecting time; the field is
    // left empty and not set to zero.
    EXPECT_FALSE(facts[1].connectMs);
    EXPECT_EQ(m_mock.connectionsUsed(), 1);
}

TEST_F(BackendOverLoopback, RefusalsOutsideSignInReachTheAccountOnTheMainThread)
{
    struct Case
    {
        const char* path;
        int status;
        const char* body;
        bool handedOn;
    };
    // The status and the path decide, not the body: 401 and 426 are handed on even when the body
    // is not JSON, a 500 with the same error code is not, and neither is a 401 from the sign-in
    // path "/api/auth/me".
    const Case cases[] = {
        {"/api/polish", 401, R"({"error":"sign_in_required"})", true},
        {"/api/stt-token", 426, R"({"error":"update_required"})", true},
        {"/api/other", 401, "not json", true},
        {"/api/auth/me", 401, R"({"error":"sign_in_required"})", false},
        {"/api/polish2", 500, R"({"error":"sign_in_required"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_refusals.clear();
        m_mock.script(c.path, MockBackend::Answer{.status = c.status, .body = c.body});
        // The "+ 1" skips the leading slash: "/api/polish" is scripted as it stands and requested
        // as "api/polish".
        const Backend::Reply<JsonObject> reply = send(
            QString::fromUtf8(c.path + 1), QStringLiteral("POST"), {.token = QStringLiteral("sent-token")});
        ASSERT_FALSE(reply);
        EXPECT_TRUE(reply.error().isHttp(c.status));
        // Needed for the cases that expect nothing as well, since a hand-off still waiting in the
        // event loop would otherwise go unseen.
        settle();
        if (!c.handedOn) {
            EXPECT_TRUE(m_refusals.empty());
            continue;
        }
        ASSERT_EQ(m_refusals.size(), 1u);
        EXPECT_EQ(m_refusals[0].status, c.status);
        EXPECT_EQ(m_refusals[0].code, Backend::errorCode(QString::fromUtf8(c.body)));
        // The token the refused request was sent with, which differs here from the stored one, so
        // a mix-up of the two would show.
        EXPECT_EQ(m_refusals[0].token, "sent-token");
        EXPECT_TRUE(m_refusals[0].onMainThread);
    }
}

TEST_F(BackendOverLoopback, ARefusalOfARequestFromAnotherQueueStillReachesTheMainThread)
{
    m_mock.script("/api/polish",
                  MockBackend::Answer{.status = 401, .body = R"({"error":"sign_in_required"})"});
    SerialQueue queue("quillon.test.backend");
    // The queue comes in as a parameter and not as a capture: a coroutine keeps its parameters,
    // but captures stay in the lambda object. After the first co_await the request is made from
    // that queue.
    auto fromQueue = [](SerialQueue& on_) -> Task<Backend::Reply<JsonObject>> {
        co_await on(on_);
        Backend::RequestOptions options{.timeout = 5};
        co_return co_await Backend::request(QStringLiteral("api/polish"), QStringLiteral("POST"),
                                            std::move(options));
    };
    const Backend::Reply<JsonObject> reply = runOnMainLoop(fromQueue(queue))->get();
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().isHttp(401));
    // The refusal is posted from the request's queue, which a loaded machine may run late.
    constexpr int kRefusalLimitMs = 15'000;
    const QDeadlineTimer deadline(kRefusalLimitMs);
    // Ends as soon as the refusal is in. If the time runs out instead, the size check below fails
    // and the test does not hang.
    while (m_refusals.empty() && !deadline.hasExpired()) {
        settle();
        QThread::msleep(10);
    }
    ASSERT_EQ(m_refusals.size(), 1u);
    // No token was given in the options, so the refusal names the stored one that was sent.
    EXPECT_EQ(m_refusals[0].token, "stored-token");
    EXPECT_TRUE(m_refusals[0].onMainThread);
}

TEST_F(BackendOverLoopback, TheSpeechCredentialAndTheLearningDecisionFromTheMock)
{
    const auto credential = runOnMainLoop(Backend::sttToken(QStringLiteral("rec-1")))->get();
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->token, "mock-stt-token");
    EXPECT_EQ(credential->maxSeconds, 3600);
    EXPECT_EQ(m_mock.lastTo("/api/stt-token")->body, R"({"recording":"rec-1"})");

    const auto decision = runOnMainLoop(Backend::learnWords({{"teh", "the"}, {"a", "b"}}))->get();
    ASSERT_TRUE(decision);
    // One result for each of the two pairs sent.
    EXPECT_EQ(decision->results.size(), 2u);
    EXPECT_TRUE(decision->decided);
    EXPECT_EQ(m_mock.lastTo("/api/learn-words")->body,
              R"({"pairs":[{"from":"teh","to":"the"},{"from":"a","to":"b"}]})");
}

} // namespace

TEST_F(BackendOverLoopback, TheMockTakesAStatusOf200AsNormalAnswersAgain)
{
    // Changes the mock's behaviour through an ordinary request to it, which must itself succeed
    // before the next step counts.
    const auto set = [this](JsonObject body) {
        sendOk(QStringLiteral("test/set"), QStringLiteral("POST"), {.body = std::move(body)});
    };
    set(JsonObject{{"stt", 426}});
    const auto refused = runOnMainLoop(Backend::sttToken(QStringLiteral("rec-1")))->get();
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().isHttp(426));
    set(JsonObject{{"stt", 200}});
    const auto credential = runOnMainLoop(Backend::sttToken(QStringLiteral("rec-1")))->get();
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->token, "mock-stt-token");
    // The 426 above is a refusal that is handed to the account through the main loop. It is let
    // through here, while the fixture its handler writes to still exists.
    settle();
}
