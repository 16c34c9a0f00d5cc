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
};

} // namespace quillon::platform
