#include "app/scene/SceneDriver.h"

#include "app/AccessibilityAdapter.h"
#include "app/AppDelegate.h"
#include "app/DuckerAdapter.h"
#include "app/InputKeys.h"
#include "app/PasteAdapter.h"
#include "app/PostProcessingAdapter.h"
#include "app/RecordingAdapter.h"
#include "app/scene/SceneDesktopPort.h"
#include "app/scene/SceneRecords.h"
#include "app/TrackingAdapter.h"
#include "platform/MediaDuration.h"
#include "platform/Paths.h"
#include "platform/sim/SimSpeechRecognizer.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

namespace quillon::app {

namespace {

// How often a command-line run looks whether its scene has ended.
constexpr int kEndCheckMs = 100;

// The scene's recogniser hearing the recording, as the on-device transcription of the file
// would: one segment over the whole recording, or none when nothing was said.
Task<LocalResult<TranscriptOutput>> transcribeWith(platform::sim::SimSpeechRecognizer recogniser,
                                                   QString recording)
{
    const Result<QString> heard = recogniser.recognise(recording);
    if (!heard)
        co_return LocalRecognitionError(heard.error().message);
    TranscriptOutput transcript = PostProcessing::emptyLocalTranscript();
    if (!heard->isEmpty())
        transcript.segments.push_back(
            SpeechSegment{0, platform::mediaDuration().seconds(recording).value_or(0), *heard});
    co_return transcript;
}

// The pipeline's services with the scene's recogniser in place of the on-device engine; the
// scene has no cloud to replay to.
PostProcessor::Transcription sceneTranscription(const platform::sim::SimScene& scene)
{
    const platform::sim::SimSpeechRecognizer recogniser(
        {.text = scene.recognisedText, .error = scene.recogniserError});
    PostProcessor::Transcription services = PostProcessor::Transcription::standard();
    services.cloudMode = [] { return false; };
    services.localReady = [] { return true; };
    services.replay = nullptr;
    services.transcribeFile = [recogniser](QString file, std::vector<QString>,
                                           TranscriptionProgress) {
        return transcribeWith(recogniser, std::move(file));
    };
    services.unload = []() -> Task<void> { co_return; };
    return services;
}

} // namespace

SceneDriver::SceneDriver(platform::sim::SimScene scene, StandInSet& standIns)
    : m_scene(std::move(scene))
    , m_standIns(standIns)
{
    if (!m_scene.microphone.isEmpty()) {
        if (const std::optional<platform::MicrophoneDevice> device = m_microphone.defaultDevice())
            m_microphone.setWav(device->uniqueId, m_scene.microphone);
    }
    auto shots = std::make_shared<RecordingShots>();
    m_recording = std::make_shared<RecorderRecording>(shots);
    m_tracking = std::make_shared<TrackingAdapter>(shots);
    m_keys = std::make_shared<InputKeys>(std::function<void()>(), m_desktop.shortcuts());
    // Nobody is there to answer the consent question: a scene's desktop is trusted or declines.
    m_accessibility =
        std::make_shared<AccessibilityAdapter>(AccessibilityAdapter::ConsentDialogs{});
    m_desktopPort = std::make_shared<SceneDesktopPort>(standIns.desktop);
    m_ducker = std::make_shared<DuckerAdapter>();
    m_records = std::make_shared<SceneRecords>(standIns.records);
    m_postProcessing = std::make_shared<PostProcessingAdapter>(sceneTranscription(m_scene));
    m_pasteController = PasteController::make(m_desktop.pasteboard());
    m_paste = std::make_shared<PasteAdapter>(m_pasteController);
}

ControllerPorts SceneDriver::ports() const
{
    ControllerPorts ports = m_standIns.ports();
    ports.recording = m_recording;
    ports.tracking = m_tracking;
    ports.keys = m_keys;
    ports.accessibility = m_accessibility;
    ports.desktop = m_desktopPort;
    ports.ducker = m_ducker;
    ports.records = m_records;
    ports.postProcessing = m_postProcessing;
    ports.paste = m_paste;
    return ports;
}

void SceneDriver::start()
{
    m_startedAt = currentClock().uptime();
    platform::sim::SceneTimeline(m_scene.keys)
        .play(mainExecutor(), [this](const platform::sim::SceneKey& key) {
            // Cancelling is the pill's button; the keys are the keyboard's.
            if (key.key == platform::sim::SceneKey::Key::cancel) {
                if (key.down && m_standIns.pill->onCancel)
                    m_standIns.pill->onCancel();
                return;
            }
            m_desktop.post(key);
        });
}

bool SceneDriver::finished(const DictationController& controller) const
{
    const double elapsed = currentClock().uptime() - m_startedAt;
    const double lastKey = m_scene.keys.empty() ? 0 : m_scene.keys.back().at;
    return elapsed >= m_scene.endAfter ||
           (elapsed > lastKey && controller.state().phase == DictationPhase::idle);
}

platform::sim::SceneOutcome SceneDriver::outcome(const DictationController& controller)
{
    platform::sim::SceneOutcome outcome;
    outcome.field = m_desktop.fieldText();
    outcome.pasteboard = m_desktop.pasteboardText();
    outcome.state = phaseName(controller.state().phase);
    const QDir data(platform::paths::dataFolder());
    QFileInfoList sessions = data.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
    if (!sessions.isEmpty()) {
        outcome.sessionFolder = sessions.first().absoluteFilePath();
        outcome.sessionFiles =
            QDir(*outcome.sessionFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    return outcome;
}

int runScene(const QString& scenePath, int& argc, char** argv)
{
    QApplication application(argc, argv);
    Result<platform::sim::SimScene> scene = platform::sim::SimScene::load(scenePath);
    if (!scene) {
        std::fprintf(stderr, "%s\n", qPrintable(scene.error().message));
        return 1;
    }
    StandInSet standIns;
    SceneDriver driver(std::move(*scene), standIns);
    AppDelegate delegate(driver.ports(), {});
    if (!delegate.applicationDidFinishLaunching())
        return 1;
    driver.start();
    QTimer ending;
    QObject::connect(&ending, &QTimer::timeout, &application, [&] {
        if (!driver.finished(delegate.controller()))
            return;
        ending.stop();
        const QByteArray json =
            writeJson(driver.outcome(delegate.controller()).toJson(), {.pretty = true});
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fputc('\n', stdout);
        QCoreApplication::quit();
    });
    ending.start(kEndCheckMs);
    application.exec();
    delegate.applicationWillTerminate();
    return 0;
}

} // namespace quillon::app
