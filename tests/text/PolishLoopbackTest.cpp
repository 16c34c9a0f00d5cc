// Both polish roads end to end over the real HTTP transport, against a mock on loopback: the
// bytes the servers receive and the transcript that comes back.
#include "text/TranscriptPolisher.h"

#include "services/CurlTransport.h"
#include "tests/support/MockBackend.h"
#include "tests/text/PolishTestSupport.h"
#include "text/DirectPolish.h"

using namespace quillon;
using namespace quillon::TranscriptPolisher;
using namespace quillon::testing;

namespace {

// The base is written ::testing::Test because both gtest's testing and quillon::testing are
// visible here, so a plain testing would be ambiguous.
class PolishLoopback : public ::testing::Test
{
protected:
    PolishLoopback()
    {
        m_localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        m_account.readToken = [] { return StoredToken::found(QStringLiteral("stored-token")); };
        m_account.handleRefusal = [](int, std::optional<QString>, std::optional<QString>) {};
    }

    // The fixed arguments reappear in the request body that BackendPolish expects: "Inbox" as
    // screen, "rec-7" as recording and Tone::casual as "casual". Change them in both places.
    Polished run(const TranscriptOutput& transcript)
    {
        return runOnMainLoop(polish(transcript, "Inbox", QString("rec-7"), true, Tone::casual,
                                    std::nullopt, nullptr, nullptr))
            ->get();
    }

    // Declared first because m_api reads its base address during construction. Members are
    // destroyed in reverse order, so m_transport also goes before the m_curl it refers to.
    MockBackend m_mock;
    CurlTransport m_curl;
    ScopedHttpTransport m_transport{m_curl};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    ScopedEnvironment m_api{"QUILLON_API", m_mock.baseAddress().toUtf8()};
    // Direct mode and its key start out unset, so values in the developer's own shell cannot
    // choose the road. DirectPolish sets both again for its own body.
    ScopedEnvironment m_direct{"QUILLON_DIRECT", std::nullopt};
    ScopedEnvironment m_key{"OPENROUTER_API_KEY", std::nullopt};
    LocalisationHooks m_localisation;
    AccountLink m_account;
};

} // namespace

TEST_F(PolishLoopback, BackendPolish)
{
    m_mock.script(
        "/api/polish",
        MockBackend::Answer{.body = R"({"texts": ["Hello there.", "同意."], "model": "m1"})"});
    const Polished polished = run(transcriptOf({"hello there", "同意"}));
    EXPECT_EQ(polished.error, std::nullopt);
    // The server answered with an ASCII full stop after 同意; the wide one expected here shows that
    // the reply went through the punctuation step and was not copied as received.
    EXPECT_EQ(textsOf(polished.transcript), QStringList({"Hello there.", "同意。"}));
    EXPECT_EQ(polished.transcript.polishModel, "m1");

    const auto received = m_mock.lastTo("/api/polish");
    // ASSERT ends the test here if no request arrived, before received is dereferenced below.
    ASSERT_TRUE(received);
    EXPECT_EQ(received->method, "POST");
    EXPECT_EQ(received->header("authorization"), "Bearer stored-token");
    EXPECT_TRUE(received->header("x-quillon-device"));
    // Parsed objects are compared, so white space in the body does not matter, but a missing or
    // additional field fails. An empty language list is sent as [], not left out.
    EXPECT_EQ(parseJson(QByteArray::fromStdString(received->body))->toObject(),
              (JsonObject{{"sentences", JsonArray{"hello there", "同意"}},
                          {"screen", "Inbox"},
                          {"languages", JsonArray{}},
                          {"recording", "rec-7"},
                          {"tone", "casual"}}));
}

TEST_F(PolishLoopback, DirectPolish)
{
    ScopedEnvironment directMode("QUILLON_DIRECT", QByteArray("1"));
    ScopedEnvironment directKey("OPENROUTER_API_KEY", QByteArray("sk-loopback"));
    DirectEndpointHook endpoint(QUrl(m_mock.baseAddress()));
    platform::settings()->setString("polishModel", kFallbackModel);
    // The polished sentences are JSON inside JSON: content is a string that itself holds an
    // object, keyed by sentence number from "1". writeJson does the escaping of the inner quotes.
    const QByteArray answer = writeJson(JsonObject{
        {"model", "served"},
        {"choices",
         JsonArray{JsonObject{{"message", JsonObject{{"content", R"({"1": "Hello there."})"}}}}}}});
    m_mock.script(kDirectPath, MockBackend::Answer{.body = answer.toStdString()});

    const Polished polished = run(transcriptOf({"hello there"}));
    EXPECT_EQ(polished.error, std::nullopt);
    EXPECT_EQ(textsOf(polished.transcript), QStringList({"Hello there."}));
    EXPECT_EQ(polished.transcript.polishModel, "served");

    const auto received = m_mock.lastTo(kDirectPath);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->header("authorization"), "Bearer sk-loopback");
    EXPECT_EQ(received->header("x-title"), "Quillon");
    const JsonObject body = parseJson(QByteArray::fromStdString(received->body))->toObject();
    // The request names the model from the settings, while polishModel above is "served", the name
    // in the answer. The two may differ.
    EXPECT_EQ(body["model"].toString(), kFallbackModel);
    EXPECT_FALSE(body.contains("models"));
    EXPECT_FALSE(m_mock.lastTo("/api/polish"));
}
