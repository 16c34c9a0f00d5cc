#pragma once
// The workspace of the Linux desktop. Installed applications are desktop entries found by their
// desktop-file id in the XDG application folders; the front application is the owner of the
// window the X11 window manager made active. Running applications need more of the X11
// integration, which is not there yet, so none are listed.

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
