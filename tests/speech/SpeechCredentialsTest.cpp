/*
 * Checks where a speech credential comes from and what a fetch makes of each reply. A table first
 * covers the choice between a provider's own key and the backend. The fixture then puts in-memory
 * settings, environment variables and a scripted transport in place, so a test scripts a reply,
 * fetches in virtual time, and reads back the credential or failure along with the requests that
 * were sent. The reply has to be scripted before the fetch that consumes it. One test leaves the
 * fixture aside and goes through curl to a local mock server, because it is about reading a real
 * reply.
 */
#include "speech/SpeechCredentials.h"

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "services/Backend.h"
#include "services/CloudGate.h"
#include "services/CurlTransport.h"
#include "services/UrlError.h"
#include "speech/CloudSessionHooks.h"
#include "speech/SpeechText.h"
#include "tests/support/MockBackend.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedTransport.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using quillon::testing::ScopedEnvironment;

// One row of the choice: the provider forced by the session, if there is one, the developer keys,
// and the source they must lead to.
struct SourceCase
{
    std::optional<CloudProvider> forced;
    DeveloperKeys keys;
    CredentialSource source;
};

TEST(CredentialSource, TheEightRows)
{
    using Source = CredentialSource;
    const auto soniox = CloudProvider::soniox;
    const auto eleven = CloudProvider::elevenlabs;
    // The flags in a row are direct mode, Soniox key, ElevenLabs key. With nothing forced, keys
    // count only in direct mode, and Soniox wins when both are there. A forced provider uses its
    // key without direct mode. The two differ when that key is missing: Soniox falls back to the
    // backend, while ElevenLabs is an error, even with direct mode on and a Soniox key present.
    const std::vector<SourceCase> cases{
        {std::nullopt, {false, true, true}, Source::backend},
        {std::nullopt, {true, true, true}, Source::soniox},
        {std::nullopt, {true, false, true}, Source::elevenlabs},
        {std::nullopt, {true, false, false}, Source::backend},
        {soniox, {false, true, true}, Source::soniox},
        {soniox, {false, false, true}, Source::backend},
        {eleven, {false, false, true}, Source::elevenlabs},
        {eleven, {true, true, false}, Source::elevenLabsKeyMissing},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The rows have no names, so the index tells which one failed.
        SCOPED_TRACE(i);
        EXPECT_EQ(credentialSource(cases[i].forced, cases[i].keys), cases[i].source);
    }
}

// Member order matters here: the store and the transport are declared before the scoped objects
// that refer to them, and so are destroyed after them.
class SpeechCredentialsTest : public ::testing::Test
{
protected:
    // Each provider gets a host of its own, so a test can tell from a sent request which one was
    // asked.
    SpeechCredentialsTest()
    {
        m_store->setString(QStringLiteral("sonioxApiHost"), QStringLiteral("https://soniox.test"));
        m_store->setString(QStringLiteral("elevenlabsApiHost"),
                           QStringLiteral("https://eleven.test"));
    }
    // Runs the whole fetch to its end on the virtual clock and hands back the result, credential
    // or error, for the helpers below to unpack.
    CredentialResult fetch(std::optional<QString> recording = std::nullopt)
    {
        return quillon::testing::runInVirtualTime(m_time, fetchSpeechCredential(recording))->get();
    }
    // For tests that expect success. An error is recorded as a test failure and an empty
    // credential returned, so the caller's comparisons still run and nothing reads a credential
    // that isn't there.
    SpeechCredential fetchCredential(std::optional<QString> recording = std::nullopt)
    {
        CredentialResult fetched = fetch(std::move(recording));
        if (!fetched) {
            ADD_FAILURE() << "no credential";
            return {};
        }
        return std::move(*fetched);
    }
    // For tests that expect a provider's refusal. A credential or the other kind of failure
    // throws, which gtest reports as a failed test.
    CloudFailure cloudFailure()
    {
        const CredentialResult fetched = fetch();
        // The order of the two conditions matters: the error is looked at only once it is known
        // that there is no credential.
        if (fetched || !std::holds_alternative<CloudFailure>(fetched.error()))
            throw std::logic_error("no CloudFailure");
        return std::get<CloudFailure>(fetched.error());
    }
    Backend::Failure backendFailure(std::optional<QString> recording = std::nullopt)
    {
        const CredentialResult fetched = fetch(std::move(recording));
        if (fetched || !std::holds_alternative<Backend::Failure>(fetched.error()))
            throw std::logic_error("no Backend::Failure");
        return std::get<Backend::Failure>(fetched.error());
    }

    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    ScopedEnvironment m_api{"QUILLON_API", QByteArray("https://backend.test")};
    // The mode and both keys start without a value, so variables set on the developer's machine
    // cannot change an outcome. A test sets what it needs with a scoped variable of its own.
    ScopedEnvironment m_direct{"QUILLON_DIRECT", std::nullopt};
    ScopedEnvironment m_sonioxKey{"SONIOX_API_KEY", std::nullopt};
    ScopedEnvironment m_elevenKey{"ELEVENLABS_API_KEY", std::nullopt};
    VirtualTime m_time;
    quillon::testing::ScriptedTransport m_transport;
    ScopedHttpTransport m_scoped{m_transport};
};

// Both keys are set, and Soniox is preferred, as in the second row of the table. The single
// request must go to the Soniox host with the Soniox key.
TEST_F(SpeechCredentialsTest, DirectModeAsksSonioxWithTheKeyOnlyThere)
{
    ScopedEnvironment on{"QUILLON_DIRECT", QByteArray("1")};
    ScopedEnvironment soniox{"SONIOX_API_KEY", QByteArray("s-key")};
    ScopedEnvironment eleven{"ELEVENLABS_API_KEY", QByteArray("e-key")};
    // 201 is the status Soniox answers with on success; the next test shows the same status
    // refused from ElevenLabs.
    m_transport.reply("/v1/auth/temporary-api-key", 201, R"({"api_key":"temp"})");
    const SpeechCredential credential = fetchCredential();
    EXPECT_EQ(credential.provider, CloudProvider::soniox);
    EXPECT_EQ(credential.token, "temp");
    EXPECT_EQ(credential.model, "stt-rt-v6");
    EXPECT_FALSE(credential.maxSeconds);
    // Stops the test here if nothing was sent, since front() on an empty list is undefined.
    ASSERT_EQ(m_transport.sent().size(), 1u);
    const HttpRequest sent = m_transport.sent().front();
    EXPECT_EQ(sent.url.host(), "soniox.test");
    EXPECT_EQ(sent.header("Authorization"), "Bearer s-key");
    EXPECT_EQ(sent.body, R"({"usage_type":"transcribe_websocket","expires_in_seconds":60})");
    EXPECT_EQ(sent.timeoutSeconds, 5);
}

// Takes one path through three outcomes in turn: an unexpected status, a good reply, and no answer
// at all. The first is a CloudFailure with the provider's status and body, the last a
// Backend::Failure, because there is no status to report.
TEST_F(SpeechCredentialsTest, ProviderRefusalsCarryTheStatusAndBody)
{
    ScopedEnvironment on{"QUILLON_DIRECT", QByteArray("1")};
    ScopedEnvironment soniox{"SONIOX_API_KEY", QByteArray("")}; // empty counts as missing
    ScopedEnvironment eleven{"ELEVENLABS_API_KEY", QByteArray("e-key")};
    // The body holds a usable token, so it is the status alone that makes this a failure.
    m_transport.reply("/v1/single-use-token/realtime_scribe", 201, R"({"token":"t"})");
    const CloudFailure failure = cloudFailure(); // a 201 from ElevenLabs is a failure
    EXPECT_EQ(failure.kind(), CloudFailure::Kind::http);
    EXPECT_EQ(failure.provider(), "ElevenLabs");
    EXPECT_EQ(failure.status(), 201);
    EXPECT_EQ(failure.detail(), R"({"token":"t"})");
    EXPECT_EQ(failure.description(), R"(Cloud transcription 201: {"token":"t"})");
    // The description quotes the provider's reply and can end up in front of a user, so the key
    // that was sent must not appear in it.
    EXPECT_FALSE(failure.description().contains("e-key"));
    EXPECT_EQ(m_transport.sent().front().header("xi-api-key"), "e-key");
    m_transport.reply("/v1/single-use-token/realtime_scribe", 200, R"({"token":"single"})");
    EXPECT_EQ(fetchCredential().model, "scribe_v3_live");
    m_transport.fail("/v1/single-use-token/realtime_scribe", UrlError::timedOut);
    const Backend::Failure unanswered = backendFailure();
    EXPECT_EQ(unanswered.kind(), Backend::Failure::Kind::transport);
    ASSERT_TRUE(unanswered.urlError());
    EXPECT_EQ(unanswered.urlError()->code(), UrlError::timedOut);
}

// The address is checked before the request reaches the transport. The empty list of sent requests
// is the point: the key must not leave over plain HTTP.
TEST_F(SpeechCredentialsTest, APlainTextProviderAddressIsRefusedUnsent)
{
    ScopedEnvironment on{"QUILLON_DIRECT", QByteArray("1")};
    ScopedEnvironment soniox{"SONIOX_API_KEY", QByteArray("s-key")};
    // Replaces the https address that the fixture's constructor stored.
    m_store->setString(QStringLiteral("sonioxApiHost"), QStringLiteral("http://soniox.test"));
    const Backend::Failure failure = backendFailure();
    ASSERT_TRUE(failure.urlError());
    EXPECT_EQ(failure.urlError()->code(), UrlError::appTransportSecurityRequiresSecureConnection);
    EXPECT_TRUE(m_transport.sent().empty());
}

TEST(SpeechCredentialsOverTheNetwork, AReplyFarLargerThanACredentialIsRefusedUnread)
{
    // The status and the JSON are what a successful Soniox reply looks like, so its length is the
    // reason left to refuse it.
    quillon::testing::MockBackend provider;
    // A well-formed reply whose key alone is 1 MiB.
    provider.script(
        "/v1/auth/temporary-api-key",
        quillon::testing::MockBackend::Answer{
            .status = 201, .body = R"({"api_key":")" + std::string(1024 * 1024, 'k') + R"("})"});
    CurlTransport curl;
    ScopedHttpTransport transport{curl};
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    // Has to come after the scoped settings above, so that the address lands in the temporary
    // store.
    platform::settings()->setString(QStringLiteral("sonioxApiHost"), provider.baseAddress());
    ScopedEnvironment on{"QUILLON_DIRECT", QByteArray("1")};
    ScopedEnvironment soniox{"SONIOX_API_KEY", QByteArray("s-key")};
    ScopedEnvironment eleven{"ELEVENLABS_API_KEY", std::nullopt};
    const CredentialResult credential =
        quillon::testing::runOnMainLoop(fetchSpeechCredential(std::nullopt), 20)->get();
    // The message reads the credential's token, which is fine because gtest evaluates it only when
    // the assertion fails, that is, when there is a credential.
    ASSERT_FALSE(credential) << "a credential of " << credential->token.size()
                             << " characters was read";
    const auto* failure = std::get_if<Backend::Failure>(&credential.error());
    ASSERT_TRUE(failure && failure->urlError());
    EXPECT_EQ(failure->urlError()->code(), UrlError::dataLengthExceedsMaximum)
        << failure->urlError()->what();
}

// The value "true" does not switch direct mode on, unlike the "1" of the tests above, so the
// Soniox key goes unused and the backend is asked.
TEST_F(SpeechCredentialsTest, WithoutDirectModeTheBackendChooses)
{
    ScopedEnvironment on{"QUILLON_DIRECT", QByteArray("true")};
    ScopedEnvironment soniox{"SONIOX_API_KEY", QByteArray("s-key")};
    struct Case
    {
        QByteArray reply;
        CloudProvider provider;
        QString model;
        std::optional<std::int64_t> maxSeconds;
    };
    // A reply without a provider, or with an unknown one, means ElevenLabs, and a missing model
    // means that provider's default. The third row keeps its own model "m" and its limit of 90
    // although the provider is unknown. In the last row the limit is a string, not a number, so it
    // is dropped and the credential still stands.
    const std::vector<Case> cases{
        {R"({"token":"t"})", CloudProvider::elevenlabs, "scribe_v3_live", std::nullopt},
        {R"({"token":"t","provider":"soniox"})", CloudProvider::soniox, "stt-rt-v6", std::nullopt},
        {R"({"token":"t","provider":"other","model":"m","max_seconds":90})",
         CloudProvider::elevenlabs, "m", 90},
        {R"({"token":"t","max_seconds":"90"})", CloudProvider::elevenlabs, "scribe_v3_live",
         std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.reply.toStdString());
        m_transport.reply("/api/stt-token", 200, row.reply);
        const SpeechCredential credential = fetchCredential(QStringLiteral("rec1"));
        EXPECT_EQ(credential.provider, row.provider);
        EXPECT_EQ(credential.model, row.model);
        EXPECT_EQ(credential.maxSeconds, row.maxSeconds);
    }
    // The recording's id travels in the body of the backend request, and the Soniox address was
    // never contacted.
    EXPECT_EQ(m_transport.sentTo("/api/stt-token").back().body, R"({"recording":"rec1"})");
    EXPECT_TRUE(m_transport.sentTo("/v1/auth/temporary-api-key").empty());
    // A token of the wrong type is not forgiven the way a limit is: without a token there is no
    // credential.
    m_transport.reply("/api/stt-token", 200, R"({"token":7})");
    EXPECT_EQ(backendFailure().kind(), Backend::Failure::Kind::badResponse);
}

TEST_F(SpeechCredentialsTest, AForcedProviderUsesItsKeyWithoutDirectMode)
{
    CloudSessionHooks hooks{.forcedProvider = CloudProvider::elevenlabs};
    // Held in an optional so that the override can be ended halfway through the test, before the
    // second one begins.
    std::optional<ScopedOverride<CloudSessionHooks>> forced(std::in_place, hooks);
    const CloudFailure failure = cloudFailure(); // no key
    EXPECT_EQ(failure.kind(), CloudFailure::Kind::server);
    // The message says that this flag needs the environment variable it names. It fails before
    // anything is sent, rather than falling back to the backend.
    EXPECT_EQ(failure.detail(), "--provider elevenlabs 需要环境变量 ELEVENLABS_API_KEY");
    EXPECT_TRUE(m_transport.sent().empty());

    forced.reset();
    CloudSessionHooks sonioxHooks{.forcedProvider = CloudProvider::soniox};
    ScopedOverride<CloudSessionHooks> forcedSoniox(sonioxHooks);
    // Soniox is forced but only the ElevenLabs key exists, so the backend is asked, as in the
    // sixth row of the table.
    ScopedEnvironment eleven{"ELEVENLABS_API_KEY", QByteArray("e-key")};
    m_transport.reply("/api/stt-token", 200, R"({"token":"t","provider":"elevenlabs"})");
    EXPECT_EQ(fetchCredential().provider, CloudProvider::elevenlabs); // the backend's choice stands
}

TEST_F(SpeechCredentialsTest, CloudAllowedNeedsCloudModeAndAnOpenGate)
{
    // Nothing is stored for the mode yet, so this also shows that cloud mode is the default.
    EXPECT_TRUE(cloudAllowed());
    {
        // The block lasts to the end of these braces, so the check after them fails on the mode
        // alone, with the gate open again.
        CloudGate::Hook closed{CloudGate::Block::signIn};
        EXPECT_FALSE(cloudAllowed());
    }
    m_store->setString(QStringLiteral("transcriptionMode"), QStringLiteral("local"));
    EXPECT_FALSE(cloudAllowed());
}

TEST(LettersAndDigits, KeepsLettersAndDecimalDigits)
{
    // Spaces go as well as punctuation, which joins the words; the second string is full-width
    // punctuation only and leaves nothing.
    EXPECT_EQ(lettersAndDigits(QStringLiteral("ab, 1 cde!")), "ab1cde");
    EXPECT_EQ(lettersAndDigits(QStringLiteral("。，！")), "");
}

} // namespace
} // namespace quillon
