#pragma once
// Runs a scene of the simulated desktop through the application's own road: the real recorder
// records the simulated display and a microphone that plays the scene's sound while the input
// tracker follows the pointer; the timeline's keys reach the talk keys as the keyboard sends
// them; the accessibility layer prepares the scene's front application at key-down; the
// post-processing transcribes the recording with the scene's scripted recogniser; the paste
// controller pastes into the scene's field over the simulated pasteboard; the cues play on the
// desktop's sounds; the audio ducker lowers the desktop's outputs while it records; the sessions
// go into a history and usage log of the scene's own. The other ports keep their stand-ins (the
// pill, alerts, telemetry, the speech services, the learner, contribution, onboarding, the
// account and the windows). The outcome is what the field, the pasteboard and the session folder
// hold at the end.

#include "app/DictationController.h"
#include "app/scene/SceneDesktop.h"
#include "app/scene/StandIns.h"
#include "history/History.h"
#include "paste/PasteController.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimMicrophone.h"
#include "platform/sim/SimScene.h"

namespace quillon::app {

class SceneDriver
{
public:
    SceneDriver(platform::sim::SimScene scene, StandInSet& standIns);

    // The ports of the scene's controller: the application's recorder, tracker, keys,
    // accessibility, post-processing, paste, cues, ducker and records over the scene's desktop,
    // the stand-ins for the rest.
    ControllerPorts ports() const;
    // The scene's desktop (its field, pasteboard and keyboard).
    SceneDesktop& desktop() { return m_desktop; }

    // Plays the timeline on the main executor from now, once the application has launched.
    void start();
    // Past the last key with the controller idle again, or past the scene's end.
    bool finished(const DictationController& controller) const;
    platform::sim::SceneOutcome outcome(const DictationController& controller);

private:
    platform::sim::SimScene m_scene;
    StandInSet& m_standIns;
    SceneDesktop m_desktop{m_scene};
    // The scene's own display and microphone, for as long as it runs.
    platform::sim::SimDisplays m_displays;
    platform::ScopedDisplays m_useDisplays{m_displays};
    platform::sim::SimMicrophone m_microphone;
    platform::ScopedMicrophone m_useMicrophone{m_microphone};
    // The scene's history, over the data folder it runs in.
    history::History m_history;
    ScopedOverride<history::History> m_useHistory{m_history};
    std::shared_ptr<RecordingPort> m_recording;
    std::shared_ptr<TrackingPort> m_tracking;
    std::shared_ptr<KeysPort> m_keys;
    std::shared_ptr<AccessibilityPort> m_accessibility;
    std::shared_ptr<DesktopPort> m_desktopPort;
    // The process-wide ducker outlives any scene, so it works on the desktop's own outputs, not
    // on outputs of the scene's.
    std::shared_ptr<DuckerPort> m_ducker;
    std::shared_ptr<RecordsPort> m_records;
    std::shared_ptr<PostProcessingPort> m_postProcessing;
    std::shared_ptr<PasteController> m_pasteController;
    std::shared_ptr<PastePort> m_paste;
    double m_startedAt = 0;
};

// The command-line run: QUILLON_SIM_SCENE names the scene; prints the outcome as JSON at the end.
int runScene(const QString& scenePath, int& argc, char** argv);

} // namespace quillon::app
