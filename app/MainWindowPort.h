#pragma once
// The windows port over the real main window: showing it at a page, and the settings observer.
// The updater, the feedback window and the start at login are not built yet and stay with the
// stand-in given.

#include "app/ControllerPorts.h"

#include <memory>

namespace quillon::app {

class MainWindowPort : public WindowsPort
{
public:
    explicit MainWindowPort(std::shared_ptr<WindowsPort> standIn);

    void showMain(MainPage page) override;
    // The window has its task-bar entry while it shows and none while hidden; nothing to switch.
    void updateActivationPolicy() override {}
    void startPrefs() override;
    void startUpdater(std::function<bool()> isBusy) override
    {
        m_standIn->startUpdater(std::move(isBusy));
    }
    void checkForUpdates() override { m_standIn->checkForUpdates(); }
    void showFeedback() override { m_standIn->showFeedback(); }
    void pauseAllPlayback() override { m_standIn->pauseAllPlayback(); }
    bool registerLaunchAtLogin() override { return m_standIn->registerLaunchAtLogin(); }
    bool launchAtLoginRegistered() const override { return m_standIn->launchAtLoginRegistered(); }

private:
    std::shared_ptr<WindowsPort> m_standIn;
};

} // namespace quillon::app
