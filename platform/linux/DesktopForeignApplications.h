#pragma once
// Other applications as a Linux desktop knows them: an application id is a desktop-file id, so
// its installed copies are the matching desktop files of the XDG data folders. Linux keeps no
// shared preference domains and no system-wide text replacements, so those read as absent.

#include "platform/ForeignApplications.h"

namespace quillon::platform {

class DesktopForeignApplications : public ForeignApplications
{
public:
    QStringList applicationPaths(const QString& applicationId) const override;
    std::optional<QVariantMap> persistentDomain(const QString& domain) const override;
    QMap<QString, QString> textReplacements() const override;
    // A running application, one whose window's class is the entry's id, has its window raised;
    // otherwise the entry's Exec runs as an argument vector, never through a shell, its field
    // codes dropped.
    bool open(const QString& applicationPath) override;
};

// The argument vector of an Exec value: split at unquoted blanks, double quotes with their
// backslash escapes resolved, field codes ("%U", "%f", ...) dropped and "%%" kept as "%".
QStringList execArguments(const QString& exec);

} // namespace quillon::platform
