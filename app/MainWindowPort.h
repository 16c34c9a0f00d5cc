#pragma once
// The windows port over the real main window: showing it at a page, the settings observer, the
// updater and the feedback window. The start at login is the desktop's autostart entry.

#include "app/ControllerPorts.h"

namespace quillon::app {

class MainWindowPort : public WindowsPort
{
public:
    void showMain(MainPage page) override;
    // The window has its task-bar entry while it shows and none while hidden; nothing to switch.
    void updateActivationPolicy() override {}
    void startPrefs() override;
    void startUpdater(std::function<bool()> isBusy) override;
    void checkForUpdates() override;
    void showFeedback() override;
    void pauseAllPlayback() override;
    bool registerLaunchAtLogin() override;
    bool launchAtLoginRegistered() const override;
};

} // namespace quillon::app
