#include "platform/Workspace.h"

#include "platform/linux/DesktopWorkspace.h"
#include "platform/sim/SimWorkspace.h"

namespace quillon::platform {

Workspace& workspace()
{
    return selectFacility<Workspace, sim::StandardSimWorkspace, DesktopWorkspace>();
}

} // namespace quillon::platform
