#pragma once
// A scriptable workspace: tests and diagnostics launch, terminate and bring applications to the
// front; observers hear of launches and terminations on the main executor, as on the desktop.

#include "platform/Workspace.h"

#include <map>
#include <mutex>

namespace quillon::platform::sim {

class SimWorkspace : public Workspace
{
public:
    void launch(RunningApplication application);
    void terminate(qint64 pid);
    // Brings an application to the front, its focus in an ordinary window.
    void setFront(qint64 pid);
    // Puts the front application's focus in a notification popup of its, or back out of one.
    void setFocusInNotification(bool inNotification);
    // The pids that requestTerminate was asked about, in order.
    std::vector<qint64> terminateRequests() const;
    // Installs an application at a location; names default to the location's last component.
    void install(const QString& bundleId, const QString& location,
                 std::optional<ApplicationNames> names = std::nullopt);
    void uninstall(const QString& bundleId);
    void setProvidesSystemApplications(bool provides);
    // Messages, Mail and Terminal, installed where macOS puts them, and promised as its own.
    void installSystemApplications();
    void setCategory(const QString& location, const QString& category);
    void setIcon(const QString& location, const QString& icon);
    void setDefaultBrowser(std::optional<QString> bundleId);

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> frontApplication() const override;
    bool requestTerminate(qint64 pid) override;
    int addObserver(Observer observer) override;
    void removeObserver(int token) override;
    // The script tells its events itself: there is nothing to watch.
    void startWatching() override {}
    std::optional<QString> applicationLocation(const QString& bundleId) const override;
    ApplicationNames applicationNames(const QString& location) const override;
    SystemApplications systemApplications() const override;
    std::optional<QString> applicationCategory(const QString& location) const override;
    std::optional<QString> applicationIcon(const QString& location) const override;
    void findDefaultBrowser(BrowserAnswer done) const override;
    bool focusInNotification() const override;

private:
    void announce(Event event, const RunningApplication& application);

    mutable std::mutex m_lock;
    std::vector<RunningApplication> m_running;
    std::optional<qint64> m_front;
    bool m_focusInNotification = false; // guarded by m_lock, like m_front
    std::vector<qint64> m_terminateRequests;
    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 1;
    std::map<QString, QString> m_locations;
    std::map<QString, ApplicationNames> m_names;
    std::map<QString, QString> m_categories;
    std::map<QString, QString> m_icons;
    bool m_providesSystemApplications = false;
    std::optional<QString> m_defaultBrowser;
};

// The simulated desktop of a run under QUILLON_PLATFORM=sim: its messaging, mail and terminal
// applications come with it, as on the desktop the tone lists were written for.
class StandardSimWorkspace : public SimWorkspace
{
public:
    StandardSimWorkspace() { installSystemApplications(); }
};

} // namespace quillon::platform::sim
