#include "app/SceneDriver.h"

#include "app/AppDelegate.h"
#include "app/RecordingAdapter.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

namespace quillon::app {

namespace {

// How often a command-line run looks whether its scene has ended.
constexpr int kEndCheckMs = 100;

} // namespace

SceneDriver::SceneDriver(platform::sim::SimScene scene, StandInSet& standIns)
    : m_scene(std::move(scene))
    , m_standIns(standIns)
{
    if (m_scene.front)
        standIns.desktop->front =
            FrontApplication{m_scene.front->pid, m_scene.front->bundleId, m_scene.front->name};
    else
        standIns.desktop->front.reset();
    if (!m_scene.microphone.isEmpty()) {
        if (const std::optional<platform::MicrophoneDevice> device = m_microphone.defaultDevice())
            m_microphone.setWav(device->uniqueId, m_scene.microphone);
    }
    m_recording = std::make_shared<RecorderRecording>(std::make_shared<RecordingShots>());
    standIns.postProcessing->text = m_scene.recognisedText;
    standIns.postProcessing->transcribeError = m_scene.recogniserError;
    // Pasting needs a front application as well as an editable field, since the decision reads its
    // pid; otherwise the card is chosen.
    const bool editable = m_scene.field && m_scene.field->editable && m_scene.front;
    m_field = m_scene.field ? m_scene.field->text : QString();
    standIns.paste->decision = editable ? FocusDecision{FocusAction::paste, m_scene.front->pid}
                                        : FocusDecision{FocusAction::card};
    // Text is appended to what the field already holds: "Hi " followed by "there\n" gives "Hi
    // there". Just one line end is dropped.
    standIns.paste->typeInto = [this, editable](const QString& text) {
        if (!editable)
            return false;
        // The field gets the text without the session file's closing line end.
        m_field += text.endsWith(QLatin1Char('\n')) ? text.chopped(1) : text;
        return true;
    };
}

ControllerPorts SceneDriver::ports() const
{
    ControllerPorts ports = m_standIns.ports();
    ports.recording = m_recording;
    return ports;
}

void SceneDriver::start(DictationController& controller)
{
    m_startedAt = currentClock().uptime();
    platform::sim::SceneTimeline(m_scene.keys)
        .play(mainExecutor(), [&controller](const platform::sim::SceneKey& key) {
            using Key = platform::sim::SceneKey::Key;
            // Talk counts on both press and release; toggle and cancel act on the press alone.
            if (key.key == Key::talk)
                key.down ? controller.startRequest() : controller.stopRequest();
            else if (key.key == Key::toggle && key.down)
                controller.toggle();
            else if (key.key == Key::cancel && key.down)
                controller.cancelRequest();
        });
}

// With the last key at 2 s and endAfter at 10, an idle controller does not end the scene at 1.5 s
// but does at 2.1 s, and a busy one is cut off at 10 s. The last listed key must also be the
// latest.
bool SceneDriver::finished(const DictationController& controller) const
{
    const double elapsed = currentClock().uptime() - m_startedAt;
    const double lastKey = m_scene.keys.empty() ? 0 : m_scene.keys.back().at;
    return elapsed >= m_scene.endAfter ||
           (elapsed > lastKey && controller.state().phase == DictationPhase::idle);
}

platform::sim::SceneOutcome SceneDriver::outcome(const DictationController& controller) const
{
    platform::sim::SceneOutcome outcome;
    outcome.field = m_field;
    outcome.pasteboard = m_standIns.paste->pasteboard;
    outcome.state = phaseName(controller.state().phase);
    const QDir data(platform::paths::dataFolder());
    // Sorted newest first, so the first entry is the session folder modified last.
    QFileInfoList sessions = data.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
    if (!sessions.isEmpty()) {
        outcome.sessionFolder = sessions.first().absoluteFilePath();
        outcome.sessionFiles =
            QDir(*outcome.sessionFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    return outcome;
}

// Returns 1 when the scene does not load or the launch fails, otherwise 0, even for a scene that
// ran out of time.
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
    driver.start(delegate.controller());
    QTimer ending;
    QObject::connect(&ending, &QTimer::timeout, &application, [&] {
        if (!driver.finished(delegate.controller()))
            return;
        // Stopped before quitting, so a further timeout cannot print the outcome twice.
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
