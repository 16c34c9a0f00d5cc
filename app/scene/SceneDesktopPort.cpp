#include "app/scene/SceneDesktopPort.h"

#include "app/CueSounds.h"
#include "app/WorkspaceFront.h"
#include "platform/Workspace.h"

namespace quillon::app {

SceneDesktopPort::SceneDesktopPort(std::shared_ptr<StandInDesktop> standIn)
    : m_standIn(std::move(standIn))
{
}

void SceneDesktopPort::watchApplications()
{
    platform::workspace().startWatching();
}

std::optional<FrontApplication> SceneDesktopPort::frontApplication() const
{
    return workspaceFrontApplication();
}

std::optional<QPointF> SceneDesktopPort::pointerPosition() const
{
    return m_standIn->pointerPosition();
}

bool SceneDesktopPort::screenCaptureAllowed() const
{
    return m_standIn->screenCaptureAllowed();
}

void SceneDesktopPort::requestScreenCapture()
{
    m_standIn->requestScreenCapture();
}

Task<bool> SceneDesktopPort::microphoneAllowed()
{
    return m_standIn->microphoneAllowed();
}

int SceneDesktopPort::runAlert(const Alert& alert)
{
    return m_standIn->runAlert(alert);
}

bool SceneDesktopPort::showsModalWindow() const
{
    return m_standIn->showsModalWindow();
}

void SceneDesktopPort::bringModalWindowForward()
{
    m_standIn->bringModalWindowForward();
}

bool SceneDesktopPort::modifiersHeld() const
{
    return m_standIn->modifiersHeld();
}

void SceneDesktopPort::beep()
{
    m_standIn->beep();
}

void SceneDesktopPort::playCue(Cue cue)
{
    playCueSound(cue == Cue::start ? CueSound::start : CueSound::stop);
}

void SceneDesktopPort::playCountdownCue()
{
    playCueSound(CueSound::countdown);
}

void SceneDesktopPort::openAddress(const QString& address)
{
    m_standIn->openAddress(address);
}

void SceneDesktopPort::quitApplication()
{
    m_standIn->quitApplication();
}

} // namespace quillon::app
