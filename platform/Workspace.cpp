#include "platform/Workspace.h"

#include "platform/linux/DesktopWorkspace.h"
#include "platform/sim/SimWorkspace.h"

namespace quillon::platform {

QStringList Workspace::alsoKnownAs(const QString&) const
{
    return {};
}

void Workspace::stopWatching() {}

void Workspace::close() {}

Workspace& workspace()
{
    return selectFacility<Workspace, sim::StandardSimWorkspace, DesktopWorkspace>();
}

} // namespace quillon::platform
