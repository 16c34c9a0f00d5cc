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

class PolishLoopback : public ::testing::Test
{
protected:
    PolishLoopback()
    {
        localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        account.readToken = [] { return StoredToken::found(QStringLiteral("stored-token")); };
        account.handleRefusal = [](int, std::optional<QString>, std::optional<QString>) {};
    }

    Polished run(const TranscriptOutput& transcript)
    {
        return runOnMainLoop(polish(transcript, "Inbox", QString("rec-7"), true, Tone::casual,
                                    std::nullopt, nullptr, nullptr))
            ->get();
    }

    MockBackend mock;
    CurlTransport curl;
    ScopedHttpTransport transport{curl};
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    ScopedEnvironment api{"QUILLON_API", mock.baseAddress().toUtf8()};
    ScopedEnvironment direct{"QUILLON_DIRECT", std::nullopt};
    ScopedEnvironment key{"OPENROUTER_API_KEY", std::nullopt};
    LocalisationHooks localisation;
    AccountLink account;
};

} // namespace

TEST_F(PolishLoopback, BackendPolish)
{
    mock.script(
        "/api/polish",
        MockBackend::Answer{.body = R"({"texts": ["Hello there.", "同意."], "model": "m1"})"});
    const Polished polished = run(transcriptOf({"hello there", "同意"}));
    EXPECT_EQ(polished.error, std::nullopt);
    EXPECT_EQ(textsOf(polished.transcript), QStringList({"Hello there.", "同意。"}));
    EXPECT_EQ(polished.transcript.polishModel, "m1");

    const auto received = mock.lastTo("/api/polish");
    ASSERT_TRUE(received);
    EXPECT_EQ(received->method, "POST");
    EXPECT_EQ(received->header("authorization"), "Bearer stored-token");
    EXPECT_TRUE(received->header("x-quillon-device"));
    EXPECT_EQ(parseJson(QByteArray::fromStdString(received->body)).value->toObject(),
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
    DirectEndpointHook endpoint(QUrl(mock.baseAddress()));
    platform::settings()->setString("polishModel", kFallbackModel);
    const QByteArray answer = writeJson(JsonObject{
        {"model", "served"},
        {"choices",
         JsonArray{JsonObject{{"message", JsonObject{{"content", R"({"1": "Hello there."})"}}}}}}});
    mock.script(kDirectPath, MockBackend::Answer{.body = answer.toStdString()});

    const Polished polished = run(transcriptOf({"hello there"}));
    EXPECT_EQ(polished.error, std::nullopt);
    EXPECT_EQ(textsOf(polished.transcript), QStringList({"Hello there."}));
    EXPECT_EQ(polished.transcript.polishModel, "served");

    const auto received = mock.lastTo(kDirectPath);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->header("authorization"), "Bearer sk-loopback");
    EXPECT_EQ(received->header("x-title"), "Quillon");
    const JsonObject body = parseJson(QByteArray::fromStdString(received->body)).value->toObject();
    EXPECT_EQ(body["model"].toString(), kFallbackModel);
    EXPECT_FALSE(body.contains("models"));
    EXPECT_FALSE(mock.lastTo("/api/polish"));
}
