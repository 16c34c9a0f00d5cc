#pragma once
// The workspace of the Linux desktop. Installed applications are desktop entries found by their
// desktop-file id in the XDG application folders; the running applications are the processes
// with a window the X11 window manager manages, and the front one the owner of the window it
// made active. From startWatching() on, or else while anyone observes, the window manager's
// client list is watched (X11ClientWatcher): a process whose first window it manages is Launched,
// one whose last window went is Terminated, and the owner of the window it makes active is
// Activated, each delivered on the main executor. The reads go through the X server connection in
// place (platform/DesktopConnection.h), until close().

#include "platform/Workspace.h"

#include <QStringList>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace quillon::platform {

class X11ClientWatcher;

class DesktopWorkspace : public Workspace
{
public:
    // The application folders in precedence order: $XDG_DATA_HOME/applications, then those of
    // $XDG_DATA_DIRS.
    DesktopWorkspace();
    explicit DesktopWorkspace(QStringList applicationFolders);
    ~DesktopWorkspace() override;

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> frontApplication() const override;
    bool focusInNotification() const override;
    // SIGTERM, the request to end that a process may handle, to a running application other
    // than this process.
    bool requestTerminate(qint64 pid) override;
    // The first observer starts the watch unless it runs already, waiting at most
    // X11ClientWatcher::kStartDeadline for it; the last one to go ends a watch that
    // startWatching() did not start. Without an X server nothing is heard.
    int addObserver(Observer observer) override;
    void removeObserver(int token) override;
    // Waits at most X11ClientWatcher::kStartDeadline for the watch, like the first observer.
    void startWatching() override;
    // Each joins the watch's thread, whose reads wait at most kX11ReadDeadline each.
    void stopWatching() override;
    void close() override;
    // The watch is in place.
    bool watching() const;

    // The first entry for the id in folder order: "<id>.desktop", or one folder down for an id
    // whose first "-" stands for the folder ("kde4-konsole" as "kde4/konsole.desktop"). A deleted
    // ("Hidden") entry means the application is not installed.
    std::optional<QString> applicationLocation(const QString& bundleId) const override;
    // The entry's Name (else its file name) and its Name[xx] keys.
    ApplicationNames applicationNames(const QString& location) const override;
    SystemApplications systemApplications() const override;
    std::optional<QString> applicationCategory(const QString& location) const override;
    std::optional<QString> applicationIcon(const QString& location) const override;
    // The other names windows of the application showed (x11NamesOf), and the desktop-file ids
    // of the entries that name one of its names as their StartupWMClass or are named after one
    // ("debian-xterm" for the class "XTerm", "mousepad" for the instance "mousepad").
    QStringList alsoKnownAs(const QString& bundleId) const override;
    // xdg-settings's answer (platform/linux/DefaultWebBrowser.h), when its entry is installed.
    void findDefaultBrowser(BrowserAnswer done) const override;

    struct Observers;

private:
    void startWatchLocked(); // with m_watchLock held

    // The desktop-file ids by the case-folded StartupWMClass of their entries, read once.
    const std::multimap<QString, QString>& idsByWindowClass() const;

    QStringList m_folders;
    std::shared_ptr<Observers> m_observers; // shared with the watcher's reports
    mutable std::mutex m_watchLock;         // guards m_watcher and m_watchForLife
    std::unique_ptr<X11ClientWatcher> m_watcher;
    bool m_watchForLife = false;
    std::atomic<bool> m_closed = false; // set with m_watchLock held, read by the reads without it
    mutable std::once_flag m_windowClassesRead; // guards m_idsByWindowClass, written once
    mutable std::multimap<QString, QString> m_idsByWindowClass;
};

} // namespace quillon::platform
