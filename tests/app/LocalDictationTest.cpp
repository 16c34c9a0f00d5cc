// A whole dictation in local mode on the simulated desktop: the application's speech port feeds
// espeak-ng speech to the on-device recogniser running a generated tiny model, and whatever the
// engine makes of it goes down the road to post-processing and the paste.

#include "app/ApplicationWiring.h"
#include "core/Files.h"
#include "core/ScopedInstance.h"
#include "core/ScopedOverride.h"
#include "core/Json.h"
#include "platform/sim/SimTextRecognizer.h"
#include "platform/whisper/ComputePool.h"
#include "services/SessionFiles.h"
#include "speech/LocalModel.h"
#include "speech/ModelManifest.h"
#include "speech/TranscriptOutput.h"
#include "speech/WhisperHost.h"
#include "tests/app/ControllerFixture.h"
#include "tests/app/SpokenMicrophone.h"
#include "tests/speech/TinyModel.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFile>
#include <QProcess>

#include <thread>

namespace quillon::app::testing {
namespace {

class LocalDictation : public ControllerFixture
{
protected:
    LocalDictation()
    {
        m_defaults->setString(QStringLiteral("transcriptionMode"), QStringLiteral("local"));
        m_defaults->setString(QStringLiteral("whisperModel"), QStringLiteral("tiny"));
        m_defaults->setStringArray(QStringLiteral("spokenLanguages"), {QStringLiteral("en")});
        m_microphone->pcm = std::make_shared<QByteArray>(toPcm16(
            quillon::testing::spokenPhrases({QStringLiteral("please open the settings window"),
                                             QStringLiteral("and then close it again")},
                                            1.5)));
    }

    // The tiny model as the downloaded "tiny" variant, described by the manifest script.
    void installModel()
    {
        const QString source = quillon::testing::tinyModelFolder();
        QProcess script;
        script.start(QStringLiteral(QUILLON_SOURCE_ROOT "/scripts/model-manifest"),
                     {source, QStringLiteral("tiny"), QStringLiteral("quillon-test"),
                      QStringLiteral("tiny")});
        ASSERT_TRUE(script.waitForFinished(10000));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        writeAtomically(m_manifestPath, script.readAllStandardOutput());
        const std::optional<ModelVariant> variant = findModelVariant(QStringLiteral("tiny"));
        ASSERT_TRUE(variant);
        const std::optional<QString> folder = modelFolder(*variant);
        ASSERT_TRUE(folder && QDir().mkpath(*folder));
        for (const ModelFile& file : variant->files) {
            const QString installed = *folder + QLatin1Char('/') + file.path;
            ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + file.path, installed));
            ASSERT_TRUE(recordVerified(installed, file)); // as its download leaves it
        }
    }

    // The controller over the stand-ins, with the application's speech and post-processing.
    void wireApplicationSpeech()
    {
        m_controller =
            std::make_shared<DictationController>(applicationSpeechPorts(m_standIns, m_microphone));
    }

    // Speaks for the whole recording, releases and waits (bounded) for the road to end.
    void dictate()
    {
        m_controller->startRequest();
        run(m_microphone->startSeconds);
        ASSERT_EQ(phase(), DictationPhase::recording) << trace().calls().join("\n").toStdString();
        const double spoken = double(m_microphone->pcm->size()) / 2 / kSampleRate;
        for (double at = 0; at < spoken + 0.5; at += kPieceSeconds)
            run(kPieceSeconds);
        m_controller->stopRequest();
        // Decodes run on real pool threads: let virtual time pass until the road is back.
        for (int step = 0; step < 1200 && phase() != DictationPhase::idle; ++step) {
            run(kPieceSeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(phase(), DictationPhase::idle) << trace().calls().join("\n").toStdString();
    }

    std::optional<TranscriptOutput> transcript() const
    {
        QFile file(QDir(onlySession()).filePath(SessionFiles::kTranscript));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const Result<JsonValue> parsed = parseJson(file.readAll());
        return parsed ? TranscriptOutput::fromJson(*parsed) : std::nullopt;
    }

    QTemporaryDir m_scratch{m_root.path() + QStringLiteral("/scratch-XXXXXX")};
    const QString m_manifestPath = m_scratch.filePath(QStringLiteral("manifest.json"));
    quillon::testing::ScopedEnvironment m_simulated{"QUILLON_PLATFORM", "sim"};
    quillon::testing::ScopedEnvironment m_manifest{"QUILLON_MODEL_MANIFEST",
                                                   m_manifestPath.toUtf8()};
    // Nothing listens there: a download started by mistake fails at once, and so does the polish.
    quillon::testing::ScopedEnvironment m_hub{"QUILLON_HUB", "http://127.0.0.1:9"};
    quillon::testing::ScopedEnvironment m_api{"QUILLON_API", "http://127.0.0.1:9"};
    std::shared_ptr<SpokenMicrophone> m_microphone =
        std::make_shared<SpokenMicrophone>(m_standIns.trace);
    // Each case its own host, as the application's services own one.
    WhisperHost m_host;
    ScopedOverride<WhisperHost> m_hostInPlace{m_host};
    // The model's download a dictation without the model starts.
    ScopedInstance<LocalModel> m_localModel;
    // The engine's compute threads.
    ScopedInstance<whisper::ComputePool> m_computePool{whisper::ComputePool::defaultThreadCount()};
};

TEST_F(LocalDictation, TheEngineHearsTheSpeechAndItsResultIsDelivered)
{
    installModel();
    wireApplicationSpeech();
    dictate();

    EXPECT_EQ(*m_microphone->delivered, m_microphone->pcm->size());
    const std::optional<TranscriptOutput> written = transcript();
    ASSERT_TRUE(written);
    // The stand-in recorder's video has no speech in it: a transcript without an error came
    // from the stream the speech was fed to.
    EXPECT_FALSE(written->transcribeError) << written->transcribeError->toStdString();
    EXPECT_EQ(written->model, "local");
    EXPECT_TRUE(trace().inOrder({"recorder.start", "recorder.stop", "paste.set"}) ||
                written->segments.empty())
        << trace().calls().join("\n").toStdString();
    // The engine's own words (random weights make few or none) reach the paste.
    for (const SpeechSegment& segment : written->segments)
        EXPECT_TRUE(m_standIns.paste->pasteboard.contains(segment.text.trimmed()));
    if (written->segments.empty()) {
        EXPECT_TRUE(m_standIns.paste->pasteboard.isEmpty());
    }
    for (int step = 0; step < 100 && WhisperHost::shared().hasRecognizer(); ++step) {
        run(kPieceSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(WhisperHost::shared().hasRecognizer()) << "the model stays loaded after the road";
}

// The microphone's first pieces arrive while the recorder still opens its encoders: the stream
// hears them too, so the speech begins where the user began speaking.
TEST_F(LocalDictation, TheStreamHearsTheAudioOfTheRecordersStart)
{
    constexpr double kEncodersOpenSeconds = 0.5;
    m_microphone->startSeconds = kEncodersOpenSeconds;
    installModel();
    wireApplicationSpeech();
    dictate();

    const std::optional<TranscriptOutput> written = transcript();
    ASSERT_TRUE(written);
    ASSERT_TRUE(written->speech && !written->speech->empty());
    EXPECT_LT(written->speech->front().at(0), kEncodersOpenSeconds / 2)
        << "the speech of the recorder's start did not reach the stream";
}

TEST_F(LocalDictation, AMissingModelEndsWithANoticeAndItsReason)
{
    wireApplicationSpeech();
    dictate();

    const std::optional<TranscriptOutput> written = transcript();
    ASSERT_TRUE(written);
    ASSERT_TRUE(written->transcribeError);
    EXPECT_TRUE(written->segments.empty());
    EXPECT_TRUE(m_standIns.paste->pasteboard.isEmpty());
    EXPECT_FALSE(trace().matching("pill.notice out.transcribeFailedRetry").isEmpty())
        << trace().calls().join("\n").toStdString();
}

TEST_F(LocalDictation, ADictationLeavesACompleteSessionFolder)
{
    InputEvent click;
    click.kind = InputEvent::Kind::click;
    click.t = 0.8;
    click.x = 0.5;
    click.y = 0.5;
    click.element = QStringLiteral("button「Save」");
    m_standIns.tracking->events = {click};
    platform::sim::SimTextRecognizer recognizer;
    recognizer.setLines({{QStringLiteral("Save changes"), QRectF(900, 520, 200, 30), 0.9}});
    platform::ScopedTextRecognizer useRecognizer(recognizer);
    wireApplicationSpeech();
    dictate();

    const QDir session(onlySession());
    for (const QString& name :
         {SessionFiles::kSession, SessionFiles::kEvents, SessionFiles::kTranscript,
          SessionFiles::kScreenFilter, QStringLiteral("1.jpg"), QStringLiteral("1-full.jpg"),
          QStringLiteral("1.txt")})
        EXPECT_TRUE(QFileInfo(session.filePath(name)).isFile()) << name.toStdString();
    QFile events(session.filePath(SessionFiles::kEvents));
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    EXPECT_TRUE(events.readAll().contains(R"("shot":1,"shown":true)"));
    // Without a model the speech is lost, but the pointed-at button is delivered.
    QFile markdown(session.filePath(SessionFiles::kSession));
    ASSERT_TRUE(markdown.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(markdown.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("> act.click button「Save」"))) << text.toStdString();
    // The fixture's texts are their keys: the line names its screenshot, the footer is the short
    // one of a session with screenshots.
    EXPECT_TRUE(text.contains(QStringLiteral("(00:01, act.shot)"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\nout.footerShort\n"))) << text.toStdString();
    EXPECT_FALSE(m_standIns.paste->pasteboard.isEmpty());
}

} // namespace
} // namespace quillon::app::testing
