#pragma once
// The desktop port of a scene: the front application is the one the scene's workspace has in
// front, and the cues play through the desktop's sounds as the application's do. What the
// simulated desktop has no facility for (alerts and the beep, permissions, modal windows,
// opening addresses, quitting, the pointer and the held modifiers) is left to the stand-in.

#include "app/scene/StandIns.h"

namespace quillon::app {

class SceneDesktopPort : public DesktopPort
{
public:
    explicit SceneDesktopPort(std::shared_ptr<StandInDesktop> standIn);

    void watchApplications() override;
    std::optional<FrontApplication> frontApplication() const override;
    std::optional<QPointF> pointerPosition() const override;
    bool screenCaptureAllowed() const override;
    void requestScreenCapture() override;
    Task<bool> microphoneAllowed() override;
    int runAlert(const Alert& alert) override;
    bool showsModalWindow() const override;
    void bringModalWindowForward() override;
    bool modifiersHeld() const override;
    void beep() override;
    void playCue(Cue cue) override;
    void playCountdownCue() override;
    void openAddress(const QString& address) override;
    void quitApplication() override;

private:
    std::shared_ptr<StandInDesktop> m_standIn;
};

} // namespace quillon::app
