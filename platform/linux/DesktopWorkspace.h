#pragma once
// The workspace of the Linux desktop. Installed applications are desktop entries found by their
// desktop-file id in the XDG application folders; the running applications are the processes
// with a window the X11 window manager manages, and the front one the owner of the window it
// made active. Launches and terminations are not watched, so observers hear of none.

#include "platform/Workspace.h"

#include <QStringList>

namespace quillon::platform {

class DesktopWorkspace : public Workspace
{
public:
    // The application folders in precedence order: $XDG_DATA_HOME/applications, then those of
    // $XDG_DATA_DIRS.
    DesktopWorkspace();
    explicit DesktopWorkspace(QStringList applicationFolders);

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> frontApplication() const override;
    // SIGTERM, the request to end that a process may handle, to a running application other
    // than this process.
    bool requestTerminate(qint64 pid) override;
    int addObserver(Observer observer) override;
    void removeObserver(int token) override;

    // The first entry for the id in folder order: "<id>.desktop", or one folder down for an id
    // whose first "-" stands for the folder ("kde4-konsole" as "kde4/konsole.desktop"). A deleted
    // ("Hidden") entry means the application is not installed.
    std::optional<QString> applicationLocation(const QString& bundleId) const override;
    // The entry's Name (else its file name) and its Name[xx] keys.
    ApplicationNames applicationNames(const QString& location) const override;
    SystemApplications systemApplications() const override;
    std::optional<QString> applicationCategory(const QString& location) const override;
    std::optional<QString> applicationIcon(const QString& location) const override;

private:
    QStringList m_folders;
};

} // namespace quillon::platform
