#pragma once
// Runs a scene of the simulated desktop through the controller: the real recorder records the
// simulated display and a microphone that plays the scene's sound; the stand-ins take the
// scene's front application, field and recogniser result; the timeline presses the keys; and
// the outcome is what the field, the pasteboard and the session folder hold at the end.

#include "app/DictationController.h"
#include "app/StandIns.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimMicrophone.h"
#include "platform/sim/SimScene.h"

namespace quillon::app {

class SceneDriver
{
public:
    SceneDriver(platform::sim::SimScene scene, StandInSet& standIns);

    // The stand-ins' ports with the real recorder in place, for the controller of the scene.
    ControllerPorts ports() const;

    // Plays the timeline on the main executor from now.
    void start(DictationController& controller);
    // Past the last key with the controller idle again, or past the scene's end.
    bool finished(const DictationController& controller) const;
    platform::sim::SceneOutcome outcome(const DictationController& controller) const;

private:
    platform::sim::SimScene m_scene;
    StandInSet& m_standIns;
    // The scene's own display and microphone, for as long as it runs.
    platform::sim::SimDisplays m_displays;
    platform::ScopedDisplays m_useDisplays{m_displays};
    platform::sim::SimMicrophone m_microphone;
    platform::ScopedMicrophone m_useMicrophone{m_microphone};
    std::shared_ptr<RecordingPort> m_recording;
    QString m_field;
    double m_startedAt = 0;
    std::optional<QString> m_lastSession;
};

// The command-line run: QUILLON_SIM_SCENE names the scene; prints the outcome as JSON at the end.
int runScene(const QString& scenePath, int& argc, char** argv);

} // namespace quillon::app
