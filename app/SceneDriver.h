#pragma once
// Runs a scene of the simulated desktop through the controller: the stand-ins take the scene's
// front application, field, microphone and recogniser result, the timeline presses the keys,
// and the outcome is what the field, the pasteboard and the session folder hold at the end.

#include "app/DictationController.h"
#include "app/StandIns.h"
#include "platform/sim/SimScene.h"

namespace quillon::app {

class SceneDriver
{
public:
    SceneDriver(platform::sim::SimScene scene, StandInSet& standIns);

    // Plays the timeline on the main executor from now.
    void start(DictationController& controller);
    // Past the last key with the controller idle again, or past the scene's end.
    bool finished(const DictationController& controller) const;
    platform::sim::SceneOutcome outcome(const DictationController& controller) const;

private:
    platform::sim::SimScene m_scene;
    StandInSet& m_standIns;
    QString m_field;
    double m_startedAt = 0;
    std::optional<QString> m_lastSession;
};

// The command-line run: QUILLON_SIM_SCENE names the scene; prints the outcome as JSON at the end.
int runScene(const QString& scenePath, int& argc, char** argv);

} // namespace quillon::app
