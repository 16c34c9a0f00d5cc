/*
 * Selects the source of facts about other applications: a scoped replacement, else the simulated
 * or real desktop, built once.
 */
#include "platform/ForeignApplications.h"

#include "platform/linux/DesktopForeignApplications.h"
#include "platform/sim/SimForeignApplications.h"

namespace quillon::platform {

ForeignApplications& foreignApplications()
{
    return selectFacility<ForeignApplications, sim::SimForeignApplications,
                          DesktopForeignApplications>();
}

} // namespace quillon::platform
