// A whole dictation in cloud mode on the simulated desktop: the application's speech port streams
// espeak-ng speech to the loopback mock provider with the credential of the mock backend, and the
// provider's words go down the road to post-processing and the paste.

#include "app/ApplicationWiring.h"
#include "core/Json.h"
#include "services/CurlTransport.h"
#include "services/SessionFiles.h"
#include "speech/TranscriptOutput.h"
#include "tests/app/ControllerFixture.h"
#include "tests/app/SpokenMicrophone.h"
#include "tests/speech/TinyModel.h"
#include "tests/support/MockBackend.h"
#include "tests/support/MockSpeechProvider.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QFile>

#include <thread>

namespace quillon::app::testing {
namespace {

using quillon::testing::MockBackend;
using quillon::testing::MockSpeechProvider;
using quillon::testing::ScopedEnvironment;

class CloudDictation : public ControllerFixture
{
protected:
    CloudDictation()
    {
        backend.script("/api/stt-token",
                       MockBackend::Answer{.body = R"({"provider":"elevenlabs","token":"t"})"});
        provider.setScript(MockSpeechProvider::speaking(
            MockSpeechProvider::Flavour::elevenlabs,
            {JsonObject{
                 {"text", "Move the meeting"}, {"type", "word"}, {"start", 0.2}, {"end", 1.0}},
             JsonObject{{"text", " to Friday."}, {"type", "word"}, {"start", 1.0}, {"end", 1.6}}},
            "en"));
        microphone->pcm = std::make_shared<QByteArray>(toPcm16(quillon::testing::spokenPhrases(
            {QStringLiteral("please move the meeting to friday")}, 0)));
        controller =
            std::make_shared<DictationController>(applicationSpeechPorts(standIns, microphone));
    }

    // Virtual time moves in 100 ms steps while the sockets' events are served in real time.
    void step()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        run(kPieceSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::optional<TranscriptOutput> transcript() const
    {
        QFile file(QDir(onlySession()).filePath(SessionFiles::transcript));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const JsonParseResult parsed = parseJson(file.readAll());
        return parsed ? TranscriptOutput::fromJson(*parsed.value) : std::nullopt;
    }

    MockBackend backend;
    CurlTransport curl;
    ScopedHttpTransport transport{curl};
    MockSpeechProvider provider{MockSpeechProvider::Flavour::elevenlabs};
    ScopedEnvironment simulated{"QUILLON_PLATFORM", "sim"};
    ScopedEnvironment api{"QUILLON_API", backend.baseAddress().toUtf8()};
    ScopedEnvironment direct{"QUILLON_DIRECT", std::nullopt};
    ScopedEnvironment host{"QUILLON_ELEVENLABS_REALTIME", provider.address().toString().toUtf8()};
    std::shared_ptr<SpokenMicrophone> microphone =
        std::make_shared<SpokenMicrophone>(standIns.trace);
};

TEST_F(CloudDictation, TheProvidersWordsAreTheTranscript)
{
    controller->startRequest();
    step();
    ASSERT_EQ(phase(), DictationPhase::recording) << trace().calls().join("\n").toStdString();
    const double spoken = double(microphone->pcm->size()) / 2 / kSampleRate;
    for (double at = 0; at < spoken + 0.5; at += kPieceSeconds)
        step();
    controller->stopRequest();
    for (int i = 0; i < 600 && phase() != DictationPhase::idle; ++i)
        step();
    ASSERT_EQ(phase(), DictationPhase::idle) << trace().calls().join("\n").toStdString();

    const std::optional<TranscriptOutput> written = transcript();
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->transcribeError) << written->transcribeError->toStdString();
    EXPECT_EQ(written->model, "cloud-c2");
    ASSERT_EQ(written->segments.size(), 1u);
    EXPECT_EQ(written->segments[0].text, "Move the meeting to Friday.");
    // Pasted as the session writes it (a short sentence drops its final period).
    EXPECT_TRUE(standIns.paste->pasteboard.startsWith("Move the meeting to Friday"))
        << standIns.paste->pasteboard.toStdString();
    // The recording's id went with the credential request; the audio went to the provider.
    const auto request = backend.lastTo("/api/stt-token");
    ASSERT_TRUE(request);
    EXPECT_TRUE(QString::fromStdString(request->body).contains("\"recording\":\""));
    const auto frames = provider.frames();
    EXPECT_GT(frames.size(), 5u);
}

} // namespace
} // namespace quillon::app::testing
