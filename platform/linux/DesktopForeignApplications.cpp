#include "platform/linux/DesktopForeignApplications.h"

#include <QStandardPaths>

namespace quillon::platform {

QStringList DesktopForeignApplications::applicationPaths(const QString& applicationId) const
{
    // An id with a path separator names no desktop file.
    if (applicationId.isEmpty() || applicationId.contains(u'/'))
        return {};
    return QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation,
                                     applicationId + QStringLiteral(".desktop"));
}

std::optional<QVariantMap> DesktopForeignApplications::persistentDomain(const QString&) const
{
    return std::nullopt;
}

QMap<QString, QString> DesktopForeignApplications::textReplacements() const
{
    return {};
}

} // namespace quillon::platform
