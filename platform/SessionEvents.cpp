/*
 * Passes the simulated and D-Bus event sources to selectFacility; callers see only the interface.
 */
#include "platform/SessionEvents.h"

#include "platform/linux/DBusSessionEvents.h"
#include "platform/sim/SimSessionEvents.h"

namespace quillon::platform {

SessionEvents& sessionEvents()
{
    return selectFacility<SessionEvents, sim::SimSessionEvents, DBusSessionEvents>();
}

} // namespace quillon::platform
