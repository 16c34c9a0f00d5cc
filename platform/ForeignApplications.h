#pragma once
// What the desktop tells about other applications: where the applications registered under an id
// are installed, their own preference domains, and the user's text replacements. Read only; the
// vocabulary import is the reader.

#include "platform/Facility.h"
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace quillon::platform {

class ForeignApplications
{
public:
    virtual ~ForeignApplications() = default;
    // The installed copies registered under an application id, in the desktop's order.
    virtual QStringList applicationPaths(const QString& applicationId) const = 0;
    // Another application's persistent preference domain; none when it does not exist.
    virtual std::optional<QVariantMap> persistentDomain(const QString& domain) const = 0;
    // The user's text replacements: typed text → the text it becomes.
    virtual QMap<QString, QString> textReplacements() const = 0;
    // Brings the application installed at the path (one of applicationPaths) to the front when it
    // runs, else starts it; false when it could be neither.
    virtual bool open(const QString& applicationPath) = 0;
};

// The process-wide one of the selected desktop ("QUILLON_PLATFORM=sim": the simulated one).
ForeignApplications& foreignApplications();

// Test hook: puts a replacement in place for one scope.
using ScopedForeignApplications = ScopedFacility<ForeignApplications>;

} // namespace quillon::platform
