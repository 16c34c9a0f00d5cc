#pragma once
// The windows port over the real main window: showing it at a page, the settings observer, the
// updater and the feedback window. The start at login is the desktop's autostart entry.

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
    void startUpdater(std::function<bool()> isBusy) override;
    void checkForUpdates() override;
    void showFeedback() override;
    void pauseAllPlayback() override { m_standIn->pauseAllPlayback(); }
    bool registerLaunchAtLogin() override;
    bool launchAtLoginRegistered() const override;

private:
    std::shared_ptr<WindowsPort> m_standIn;
};

} // namespace quillon::app
