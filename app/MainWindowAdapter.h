#pragma once
// The main window's port with the health monitor around it: showing the window starts the
// monitor, so the report its pages read is kept current from the first show on, and closing the
// window stops it. Every call goes on to the window's port.

#include "app/ControllerPorts.h"
#include "input/HealthMonitor.h"

#include <functional>
#include <memory>

namespace quillon::app {

class MainWindowAdapter : public WindowsPort
{
public:
    // The monitor is looked up at each show, not at the wiring: the shared one binds the
    // shortcuts and the workspace in place when it is first used.
    using HealthSource = std::function<input::HealthMonitor&()>;
    explicit MainWindowAdapter(std::shared_ptr<WindowsPort> window,
                               HealthSource health = input::healthMonitor);

    void showMain(MainPage page) override;
    void mainWindowClosed() { m_health().stop(); }
    void updateActivationPolicy() override { m_window->updateActivationPolicy(); }
    void startPrefs() override { m_window->startPrefs(); }
    void startUpdater(std::function<bool()> isBusy) override
    {
        m_window->startUpdater(std::move(isBusy));
    }
    void checkForUpdates() override { m_window->checkForUpdates(); }
    void showFeedback() override { m_window->showFeedback(); }
    void pauseAllPlayback() override { m_window->pauseAllPlayback(); }
    bool registerLaunchAtLogin() override { return m_window->registerLaunchAtLogin(); }
    bool launchAtLoginRegistered() const override { return m_window->launchAtLoginRegistered(); }

private:
    std::shared_ptr<WindowsPort> m_window;
    HealthSource m_health;
};

} // namespace quillon::app
