// The parts of the backend client that need no server: addresses, failure kinds and texts,
// refusal codes, connection facts, and the two fixed endpoints' answer checks over a scripted
// transport in virtual time.
#include "platform/MemoryDefaults.h"
#include "services/Backend.h"
#include "services/L.h"
#include "services/TestBuild.h"
#include "services/UrlError.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <map>

using namespace quillon;
using quillon::testing::ScopedEnvironment;
using quillon::testing::ScriptedTransport;

namespace {

// Checks how the backend client chooses its base address, sorts and words failures, reads refusals
// and connection facts, and validates answers. The fixture puts an in-memory settings store in
// force and takes QUILLON_API out of play, so a test decides for itself which source of the
// address applies. The scripted tests build on the same fixture and add a transport with prepared
// replies and a virtual clock; they run a request to its end, then look at the result and at what
// the transport recorded. Tests outside the fixture cover pure sorting and parsing and install
// overrides themselves where they need them.
class BackendFacts : public ::testing::Test
{
protected:
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    // Declared after m_store because members are initialised in order of declaration and this one
    // is built from it. The test keeps m_store to change settings while they are in force.
    platform::ScopedSettings m_settings{m_store};
    // The environment outranks the stored setting, so a value inherited from the shell would
    // otherwise hide whatever a test writes to apiBase.
    ScopedEnvironment m_api{"QUILLON_API", std::nullopt};
};

// Each step adds a source of higher rank and leaves the lower ones in place, so the expectations
// prove precedence and not just that each source is read.
TEST_F(BackendFacts, TheBaseAddressComesFromTheEnvironmentThenTheSettingThenTheBuild)
{
    EXPECT_EQ(Backend::baseURL(), QUrl("https://quillon.app"));
    m_store->setString("apiBase", "https://staging.example.org");
    EXPECT_EQ(Backend::baseURL(), QUrl("https://staging.example.org"));
    // The staging setting is still stored here; the answer changes only because the environment is
    // asked first. The scoped values end in reverse order when the test returns.
    ScopedEnvironment set{"QUILLON_API", "http://127.0.0.1:9"};
    EXPECT_EQ(Backend::baseURL(), QUrl("http://127.0.0.1:9"));
    ScopedEnvironment empty{"QUILLON_API", ""};
    EXPECT_TRUE(Backend::baseURL().isEmpty());
}

TEST_F(BackendFacts, WebPagesCarryTheLanguageSegmentExceptForEnglish)
{
    struct Case
    {
        const char* base;
        const char* language;
        const char* page;
        std::optional<QString> anchor;
        const char* expected;
    };
    // The rows cover a base with no, one and two trailing slashes, and each must yield a single
    // slash before the path. English adds no segment, other languages add theirs as written, and a
    // missing anchor leaves no "#" behind.
    const Case cases[] = {
        {"https://quillon.app", "en", "privacy/", "privacy.improve",
         "https://quillon.app/privacy/#privacy.improve"},
        {"https://quillon.app/", "en", "privacy/", "privacy.improve",
         "https://quillon.app/privacy/#privacy.improve"},
        {"https://quillon.app", "zh-Hans", "privacy/", "privacy.improve",
         "https://quillon.app/zh-Hans/privacy/#privacy.improve"},
        {"https://quillon.app//", "pt-BR", "terms/", std::nullopt,
         "https://quillon.app/pt-BR/terms/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        m_store->setString("apiBase", c.base);
        // Made anew in each pass, so one row's language does not carry over into the next.
        LocalisationHooks hooks;
        hooks.preferredLanguages = QStringList{QString::fromUtf8(c.language)};
        // Stops the test if the language override did not take; the address below would otherwise
        // fail for a reason that has nothing to do with how it is built.
        ASSERT_EQ(currentUILanguage(), c.language);
        EXPECT_EQ(Backend::webURL(c.page, c.anchor).toString(), c.expected);
    }
}

// Transport errors are named by their code, and a code without a name of its own keeps its number:
// 1234 becomes "url_1234". Failures that did not come from the transport all become "error",
// whatever their status or text.
TEST(BackendFailureKind, NamesEachKindOfError)
{
    const auto transport = [](int code) { return Backend::Failure::transport(UrlError(code, "")); };
    const std::pair<Backend::Failure, const char*> cases[] = {
        {transport(UrlError::timedOut), "timeout"},
        {transport(UrlError::notConnectedToInternet), "offline"},
        {transport(UrlError::networkConnectionLost), "offline"},
        {transport(UrlError::cannotFindHost), "offline"},
        {transport(UrlError::cannotConnectToHost), "offline"},
        {transport(UrlError::dnsLookupFailed), "offline"},
        {transport(UrlError::cancelled), "cancelled"},
        {transport(-1202), "url_-1202"},
        {transport(1234), "url_1234"},
        {Backend::Failure::http(500, ""), "error"},
        {Backend::Failure::badResponse(), "error"},
        {Backend::Failure::unsendable("x"), "error"},
    };
    for (const auto& [error, expected] : cases)
        EXPECT_EQ(Backend::failureKind(error), expected);
}

// One sorting of the URL error codes: the failure kind of the diagnostics and telemetry follows
// it, as the user's notice does (TranscriberChoiceTest).
TEST(TransferFailureClassification, SortsEachUrlErrorCodeOnceForTheNoticeAndTheFailureKind)
{
    struct Case
    {
        int code;
        TransferFailure sort;
        const char* kind;
    };
    // The sort is finer than the kind. A host not found is noNetwork and a refused connection is
    // serviceUnreachable, yet both are reported as "offline". Codes sorted as other stay apart
    // through their number, so badURL gives "url_-1000". A new code needs both columns to agree.
    const Case cases[] = {
        {UrlError::notConnectedToInternet, TransferFailure::noNetwork, "offline"},
        {UrlError::cannotFindHost, TransferFailure::noNetwork, "offline"},
        {UrlError::dnsLookupFailed, TransferFailure::noNetwork, "offline"},
        {UrlError::cannotConnectToHost, TransferFailure::serviceUnreachable, "offline"},
        {UrlError::networkConnectionLost, TransferFailure::serviceUnreachable, "offline"},
        {UrlError::timedOut, TransferFailure::timedOut, "timeout"},
        {UrlError::cancelled, TransferFailure::cancelled, "cancelled"},
        {UrlError::badURL, TransferFailure::other, "url_-1000"},
        {UrlError::unsupportedURL, TransferFailure::other, "url_-1002"},
        {UrlError::httpTooManyRedirects, TransferFailure::other, "url_-1007"},
        {UrlError::badServerResponse, TransferFailure::other, "url_-1011"},
        {UrlError::appTransportSecurityRequiresSecureConnection, TransferFailure::other,
         "url_-1022"},
        {UrlError::secureConnectionFailed, TransferFailure::other, "url_-1200"},
        {UrlError::serverCertificateUntrusted, TransferFailure::other, "url_-1202"},
        {UrlError::dataLengthExceedsMaximum, TransferFailure::other, "url_-1103"},
        {UrlError::unknown, TransferFailure::other, "url_-1"},
        {1234, TransferFailure::other, "url_1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const UrlError error(c.code, QStringLiteral("detail"));
        EXPECT_EQ(classifyTransfer(c.code), c.sort);
        EXPECT_EQ(Backend::failureKind(Backend::Failure::transport(error)), c.kind);
    }
    // An HTTP status or an unreadable answer carries no URL error code, so there is nothing to
    // sort and the general kind is used.
    EXPECT_EQ(Backend::failureKind(Backend::Failure::http(503, {})), "error");
    EXPECT_EQ(Backend::failureKind(Backend::Failure::unparsable(QStringLiteral("x"))), "error");
}

TEST(BackendFailureTexts, RefusalsAndRateLimitsHaveTheirOwnTexts)
{
    // For these three statuses the text depends on the status alone; the body "x" does not show up
    // in it.
    EXPECT_EQ(Backend::Failure::http(401, "x").description(), L("plan.err.signIn"));
    EXPECT_EQ(Backend::Failure::http(426, "x").description(), L("plan.err.update"));
    EXPECT_EQ(Backend::Failure::http(429, "x").description(), L("out.rateLimited"));
    // Guards the comparisons above: if the lookup merely handed back its key, both sides would be
    // equal and the missing text would go unnoticed.
    EXPECT_NE(L("plan.err.signIn"), "plan.err.signIn");
    // The host named is the product's own, whatever base is configured.
    ScopedEnvironment api{"QUILLON_API", "http://127.0.0.1:9"};
    EXPECT_EQ(Backend::Failure::http(502, "gateway").description(), "quillon.app 502: gateway");
    // The cut keeps whole characters.
    const QString flags = QString(199, u'a') + QStringLiteral("🇩🇪🇫🇷");
    // What is kept is 199 letters and one flag, 200 characters as a reader counts them but 203
    // UTF-16 units, since a flag takes four. A cut at 200 units would split the flag's first
    // surrogate pair.
    EXPECT_EQ(Backend::Failure::http(500, flags).description(),
              "quillon.app 500: " + QString(199, u'a') + QStringLiteral("🇩🇪"));
}

TEST(BackendRefusalCodes, ErrorCodesAndCloudBlocks)
{
    EXPECT_EQ(Backend::errorCode(R"({"error":"sign_in_required"})"), "sign_in_required");
    // An error that is not a string, a top-level array and text that is not JSON all give no code,
    // so callers need not check the body's form first.
    EXPECT_EQ(Backend::errorCode(R"({"error":5})"), std::nullopt);
    EXPECT_EQ(Backend::errorCode(R"(["error"])"), std::nullopt);
    EXPECT_EQ(Backend::errorCode("not json"), std::nullopt);

    auto store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{store};
    using CloudGate::Block;
    const QString signIn = R"({"error":"sign_in_required"})";
    const QString update = R"({"error":"update_required"})";
    // Status and code have to agree: 401 goes with sign_in_required and 426 with update_required.
    // A 401 carrying the update code, an HTML page or no body gives no block.
    EXPECT_EQ(Backend::cloudBlock(401, signIn), Block::signIn);
    EXPECT_EQ(Backend::cloudBlock(426, update), Block::update);
    EXPECT_EQ(Backend::cloudBlock(401, update), std::nullopt);
    EXPECT_EQ(Backend::cloudBlock(401, QStringLiteral("<html>")), std::nullopt);
    EXPECT_EQ(Backend::cloudBlock(401, std::nullopt), std::nullopt);
    // Switching accounts off removes only the sign-in block; an update demanded by the server
    // still applies. With nothing stored, as in the checks above, the sign-in block is in force.
    store->setBool("featureAccount", false);
    EXPECT_EQ(Backend::cloudBlock(401, signIn), std::nullopt);
    EXPECT_EQ(Backend::cloudBlock(426, update), Block::update);
}

TEST(BackendConnection, FactsComeFromTheLastNetworkLoad)
{
    using Fetch = HttpTransaction::FetchType;
    // The cache entry comes last but is passed over; of the two network loads the later one
    // counts. It reused its connection and has no connect times, so the first load's 10 to 42.5 ms
    // must not leak into the result.
    const HttpMetrics metrics{{
        {Fetch::networkLoad, false, 0.010, 0.0425},
        {Fetch::networkLoad, true, std::nullopt, std::nullopt},
        {Fetch::localCache, false, 1.0, 2.0},
    }};
    const Backend::Connection reused(120, metrics, 200, std::nullopt);
    EXPECT_EQ(reused.reused, true);
    EXPECT_FALSE(reused.connectMs);

    const Backend::Connection fresh(120, HttpMetrics{{{Fetch::networkLoad, false, 0.010, 0.0425}}},
                                    200, std::nullopt);
    // Compared with false rather than tested with EXPECT_FALSE, because the value is optional:
    // "not reused" and "not known" are different answers.
    EXPECT_EQ(fresh.reused, false);
    // The connection took from 0.010 s to 0.0425 s, which is 32.5 ms, and is expected as the whole
    // number 32.
    EXPECT_EQ(fresh.connectMs, 32);

    // Without a network load, the reused flag of the cached transaction is still taken.
    const Backend::Connection cacheOnly(5, HttpMetrics{{{Fetch::localCache, true}}}, 200, {});
    EXPECT_EQ(cacheOnly.reused, true);
    // An empty list of transactions and no metrics at all both leave the reuse unknown, even when
    // the status is known.
    const Backend::Connection none(5, HttpMetrics{}, std::nullopt, QStringLiteral("offline"));
    EXPECT_FALSE(none.reused);
    const Backend::Connection unasked(5, std::nullopt, 200, std::nullopt);
    EXPECT_FALSE(unasked.reused);
}

// The "polish_" keys of a diagnostics snapshot.
std::map<QString, JsonValue> polishKeys(const RecordingDiag& diag)
{
    // Keeping only these keys lets the tests compare whole maps, so an unexpected "polish_" key
    // fails them while other diagnostics do not matter.
    std::map<QString, JsonValue> keys;
    const JsonObject snapshot = diag.lockedSnapshot();
    for (const JsonMember& member : snapshot.members()) {
        if (member.key.startsWith(u"polish_"))
            keys.emplace(member.key, member.value);
    }
    return keys;
}

// Absent keys count as much as present ones. A plain 200 records neither status nor failure, and a
// request without metrics records nothing about its connection.
TEST(BackendConnection, RecordsIntoTheDiagnosticsWhatIsKnown)
{
    RecordingDiag ok;
    Backend::Connection(80,
                        HttpMetrics{{{HttpTransaction::FetchType::networkLoad, false, 0, 0.02}}},
                        200, std::nullopt)
        .record(ok);
    EXPECT_EQ(polishKeys(ok), (std::map<QString, JsonValue>{{"polish_req_ms", 80},
                                                            {"polish_conn_reused", false},
                                                            {"polish_connect_ms", 20}}));
    RecordingDiag failed;
    Backend::Connection(3000, std::nullopt, 503, QStringLiteral("timeout")).record(failed);
    EXPECT_EQ(polishKeys(failed), (std::map<QString, JsonValue>{{"polish_req_ms", 3000},
                                                                {"polish_req_status", 503},
                                                                {"polish_req_failed", "timeout"}}));
}

// The fixed endpoints and the request's own rules over a scripted transport, in virtual time.
class BackendScripted : public BackendFacts
{
protected:
    // Drives the task to its end on m_time, so scripted delays pass without real waiting, and
    // hands back its result.
    template<typename T> T run(Task<T> task)
    {
        return quillon::testing::runInVirtualTime(m_time, std::move(task))->get();
    }

    VirtualTime m_time;
    ScriptedTransport m_transport;
    // Must follow m_transport, which it refers to: members are destroyed in reverse order, so the
    // override ends before the transport it points to is gone.
    ScopedHttpTransport m_scoped{m_transport};
    TestBuildHooks m_build;
};

TEST_F(BackendScripted, TheSpeechCredentialNeedsAStringToken)
{
    m_transport.reply("/api/stt-token", 200, R"({"token":"t","provider":"p","max_seconds":60})");
    const auto answer = run(Backend::sttToken());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->token, "t");
    EXPECT_EQ(answer->provider, "p");
    EXPECT_EQ(answer->model, std::nullopt);
    EXPECT_EQ(answer->maxSeconds, 60);
    const HttpRequest sent = m_transport.sentTo("/api/stt-token").back();
    EXPECT_EQ(sent.body, "{}");
    EXPECT_EQ(sent.timeoutSeconds, 5);

    // A later reply for the same path replaces the earlier one. A max_seconds that is not a whole
    // number is dropped without rejecting the answer, since the token is still usable.
    m_transport.reply("/api/stt-token", 200, R"({"token":"t","max_seconds":1.5})");
    EXPECT_EQ(run(Backend::sttToken())->maxSeconds, std::nullopt);
    // The status is 200, yet a token of the wrong type makes the whole answer a badResponse.
    m_transport.reply("/api/stt-token", 200, R"({"token":7})");
    const auto noToken = run(Backend::sttToken());
    ASSERT_FALSE(noToken);
    EXPECT_EQ(noToken.error().kind(), Backend::Failure::Kind::badResponse);
}

TEST_F(BackendScripted, TheLearningDecisionNeedsOneResultPerPair)
{
    m_transport.reply("/api/learn-words", 200,
                      R"({"results":[{"learn":true,"term":"Quillon"},{}]})");
    const auto answer = run(Backend::learnWords({{"quilon", "Quillon"}, {"a", "b"}}));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->results.size(), 2u);
    // Results match the pairs by position. The empty second object counts as "do not learn", and
    // an answer without "decided" counts as decided.
    EXPECT_TRUE(answer->results[0].learn);
    EXPECT_EQ(answer->results[0].term, "Quillon");
    EXPECT_FALSE(answer->results[1].learn);
    EXPECT_TRUE(answer->decided);
    EXPECT_EQ(m_transport.sentTo("/api/learn-words").back().timeoutSeconds, 30);

    // This one reply serves the next two calls: two results are too few for three pairs and are
    // refused, while for two pairs they are accepted and "decided" is read as false.
    m_transport.reply("/api/learn-words", 200, R"({"results":[{},{}],"decided":false})");
    const auto tooFew = run(Backend::learnWords({{"a", "b"}, {"c", "d"}, {"e", "f"}}));
    ASSERT_FALSE(tooFew);
    EXPECT_EQ(tooFew.error().kind(), Backend::Failure::Kind::badResponse);
    EXPECT_FALSE(run(Backend::learnWords({{"a", "b"}, {"c", "d"}}))->decided);
    // No pairs and no results agree in number, so this succeeds; the request is still sent, with
    // an empty array.
    m_transport.reply("/api/learn-words", 200, R"({"results":[]})");
    EXPECT_EQ(run(Backend::learnWords({}))->results.size(), 0u);
    EXPECT_EQ(m_transport.sentTo("/api/learn-words").back().body, R"({"pairs":[]})");
}

TEST_F(BackendScripted, TheProductsOwnHostNeverGetsThePreviewBypass)
{
    m_build.bundleId = TestBuild::testBundleId();
    ScopedEnvironment bypass{"QUILLON_BYPASS", "preview-secret"};
    // No address is configured yet, so this goes to the product's own host. The bypass value is
    // already set, which makes the missing header below meaningful.
    EXPECT_TRUE(run(Backend::request("api/own", "POST")));
    EXPECT_FALSE(m_transport.sentTo("/api/own").back().header(kPreviewBypassHeader));
    // Only the base address changes in the environment; the build and the bypass value stay the
    // same, so the header's appearance is due to the host.
    ScopedEnvironment preview{"QUILLON_API", "https://preview.example.org"};
    EXPECT_TRUE(run(Backend::request("api/preview", "POST")));
    EXPECT_EQ(m_transport.sentTo("/api/preview").back().header(kPreviewBypassHeader),
              "preview-secret");
}

// JSON has no form for NaN. The refusal comes before the transport is reached, so nothing is
// recorded as sent and the metrics callback, having no connection to report, is not called.
TEST_F(BackendScripted, ABodyJsonCannotCarryIsRefusedBeforeSending)
{
    bool metricsCalled = false;
    const Backend::Reply<JsonObject> refused = run(
        Backend::request("api/nan", "POST",
                         {.body = JsonObject{{"x", std::nan("")}},
                          .metrics = [&](const Backend::Connection&) { metricsCalled = true; }}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), Backend::Failure::Kind::unsendable);
    EXPECT_TRUE(m_transport.sent().empty());
    EXPECT_FALSE(metricsCalled);
}

TEST_F(BackendScripted, TheTimingFactsCountFromSendingToTheReply)
{
    // The last argument delays the reply by 1.25 s of virtual time, which must come back as 1250
    // ms; the tolerance of 1 ms allows for rounding.
    m_transport.reply("/api/slow", 200, "{}", 1.25);
    std::optional<Backend::Connection> facts;
    EXPECT_TRUE(run(Backend::request(
        "api/slow", "POST", {.metrics = [&](const Backend::Connection& c) { facts = c; }})));
    // Fails here if the callback never ran, before the empty optional would be read.
    ASSERT_TRUE(facts);
    EXPECT_NEAR(double(facts->ms), 1250, 1);
    EXPECT_EQ(facts->status, 200);
}

} // namespace
