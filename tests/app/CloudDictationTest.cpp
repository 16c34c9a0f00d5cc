// A whole dictation in cloud mode on the simulated desktop: the application's speech port streams
// espeak-ng speech to the loopback mock provider with the credential of the mock backend, and the
// provider's words go down the road to post-processing and the paste.

#include "accessibility/WebAXSession.h"
#include "app/AccessibilityAdapter.h"
#include "app/ApplicationWiring.h"
#include "core/BuiltOnUse.h"
#include "core/Json.h"
#include "core/ScopedOverride.h"
#include "services/CurlTransport.h"
#include "services/SessionFiles.h"
#include "speech/TranscriptOutput.h"
#include "speech/WhisperHost.h"
#include "tests/app/ControllerFixture.h"
#include "tests/app/SpokenMicrophone.h"
#include "tests/speech/TinyModel.h"
#include "tests/support/ChatScene.h"
#include "tests/support/MockBackend.h"
#include "tests/support/MockSpeechProvider.h"
#include "tests/support/ScopedEnvironment.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <thread>

namespace quillon::app::testing {
namespace {

using quillon::testing::MockBackend;
using quillon::testing::MockSpeechProvider;
using quillon::testing::ScopedEnvironment;

using Flavour = MockSpeechProvider::Flavour;

// The provider speaking, and the backend's credential for it.
struct ProviderScript
{
    const char* credential;
    const char* hostVariable;
    JsonArray words;
};

ProviderScript providerScript(Flavour flavour)
{
    if (flavour == Flavour::soniox)
        return {R"({"provider":"soniox","token":"t","model":"stt-rt-v6"})",
                "QUILLON_SONIOX_REALTIME",
                {JsonObject{{"text", "Move the meeting"},
                            {"is_final", true},
                            {"start_ms", 200},
                            {"end_ms", 1000},
                            {"language", "en"}}}};
    return {
        R"({"provider":"elevenlabs","token":"t"})",
        "QUILLON_ELEVENLABS_REALTIME",
        {JsonObject{{"text", "Move the meeting"}, {"type", "word"}, {"start", 0.2}, {"end", 1.0}},
         JsonObject{{"text", " to Friday."}, {"type", "word"}, {"start", 1.0}, {"end", 1.6}}}};
}

template<Flavour flavour> class CloudDictationWith : public ControllerFixture
{
protected:
    CloudDictationWith()
    {
        m_backend.script("/api/stt-token", MockBackend::Answer{.body = m_script.credential});
        m_provider.setScript(MockSpeechProvider::speaking(flavour, m_script.words, "en"));
        m_microphone->pcm = std::make_shared<QByteArray>(toPcm16(quillon::testing::spokenPhrases(
            {QStringLiteral("please move the meeting to friday")}, 0)));
        m_controller =
            std::make_shared<DictationController>(applicationSpeechPorts(m_standIns, m_microphone));
    }

    // Virtual time moves in 100 ms steps while the sockets' events are served in real time.
    void step(double seconds = kPieceSeconds)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        run(seconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::optional<TranscriptOutput> transcript() const
    {
        QFile file(QDir(onlySession()).filePath(SessionFiles::kTranscript));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const Result<JsonValue> parsed = parseJson(file.readAll());
        return parsed ? TranscriptOutput::fromJson(*parsed) : std::nullopt;
    }

    const ProviderScript m_script = providerScript(flavour);
    MockBackend m_backend;
    CurlTransport m_curl;
    ScopedHttpTransport m_transport{m_curl};
    MockSpeechProvider m_provider{flavour};
    ScopedEnvironment m_simulated{"QUILLON_PLATFORM", "sim"};
    ScopedEnvironment m_api{"QUILLON_API", m_backend.baseAddress().toUtf8()};
    ScopedEnvironment m_direct{"QUILLON_DIRECT", std::nullopt};
    ScopedEnvironment m_host{m_script.hostVariable, m_provider.address().toString().toUtf8()};
    std::shared_ptr<SpokenMicrophone> m_microphone =
        std::make_shared<SpokenMicrophone>(m_standIns.trace);
    // The on-device recogniser's host, as the application's services put one in place.
    WhisperHost m_whisperHost;
    ScopedOverride<WhisperHost> m_whisperHostInPlace{m_whisperHost};
};

using CloudDictation = CloudDictationWith<Flavour::elevenlabs>;

TEST_F(CloudDictation, TheProvidersWordsAreTheTranscript)
{
    m_controller->startRequest();
    step();
    ASSERT_EQ(phase(), DictationPhase::recording) << trace().calls().join("\n").toStdString();
    const double spoken = double(m_microphone->pcm->size()) / 2 / kSampleRate;
    for (double at = 0; at < spoken + 0.5; at += kPieceSeconds)
        step();
    m_controller->stopRequest();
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
    EXPECT_TRUE(m_standIns.paste->pasteboard.startsWith("Move the meeting to Friday"))
        << m_standIns.paste->pasteboard.toStdString();
    // The recording's id went with the credential request; the audio went to the provider.
    const auto request = m_backend.lastTo("/api/stt-token");
    ASSERT_TRUE(request);
    EXPECT_TRUE(QString::fromStdString(request->body).contains("\"recording\":\""));
    const auto frames = m_provider.frames();
    EXPECT_GT(frames.size(), 5u);
}

constexpr int kFirstMessageLimitMs = 20000;
constexpr double kFirstMessageStep = 0.02;

// The front application is a chat whose message box has the focus below a message, read through
// the application's accessibility port on the simulated desktop.
class CloudDictationOfAChat : public CloudDictationWith<Flavour::soniox>,
                              protected quillon::testing::SimScreenDesktop
{
protected:
    // The Soniox configuration reads the vocabulary: a store of the test's own.
    std::shared_ptr<VocabularyStore> m_vocabularyStore = std::make_shared<VocabularyStore>(
        m_root.filePath("v.enc"), VocabularyKeySource::file(m_root.filePath("v.key")), m_defaults);
    Vocabulary::ScopedReferences m_vocabulary{m_vocabularyStore, m_defaults};
    // The web accessibility session the key-down read asks, as the application's services put
    // one in place.
    ScopedBuiltOnUse<WebAXSession> m_webAccessibility{&WebAXSession::forThisProcess};

    CloudDictationOfAChat()
    {
        m_standIns.desktop->front =
            FrontApplication{quillon::testing::kChatPid, quillon::testing::kChatBundleId, "Chat"};
        quillon::testing::openFocusedChat(*this);
        ControllerPorts ports = applicationSpeechPorts(m_standIns, m_microphone);
        ports.accessibility = std::make_shared<AccessibilityAdapter>();
        m_controller = std::make_shared<DictationController>(ports);
    }

    // The "context"."terms" of the session's first message, once it went out (waiting at most
    // kFirstMessageLimitMs of real time, while virtual time moves in small steps).
    std::optional<QStringList> firstMessageTerms()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kFirstMessageLimitMs) {
            for (const MockSpeechProvider::Frame& frame : m_provider.frames()) {
                if (frame.kind != MockSpeechProvider::Frame::Kind::text)
                    continue;
                QStringList terms;
                const JsonObject context = frame.object().value("context").toObject();
                for (const auto& term : context.value("terms").toArray())
                    terms.append(term.toString());
                return terms;
            }
            step(kFirstMessageStep);
        }
        return std::nullopt;
    }
};

TEST_F(CloudDictationOfAChat, TheFirstMessageCarriesTheTermsOfTheKeyDownRead)
{
    m_controller->startRequest();
    const std::optional<QStringList> terms = firstMessageTerms();
    ASSERT_TRUE(terms) << trace().calls().join("\n").toStdString();
    for (const char* word : {"Kubernetes", "Postgres", "Priya"})
        EXPECT_TRUE(terms->contains(QString::fromLatin1(word))) << terms->join(' ').toStdString();
    // The dictation ends as usual, so no exchange is left under way.
    m_controller->stopRequest();
    for (int i = 0; i < 600 && phase() != DictationPhase::idle; ++i)
        step();
    EXPECT_EQ(phase(), DictationPhase::idle);
}

} // namespace
} // namespace quillon::app::testing
