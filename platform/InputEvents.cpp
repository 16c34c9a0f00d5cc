/*
 * Gives all callers the same event source until a scoped replacement takes over.
 */
#include "platform/InputEvents.h"

#include "platform/linux/X11InputEvents.h"
#include "platform/sim/SimInputEvents.h"

namespace quillon::platform {

InputEvents& inputEvents()
{
    return selectFacility<InputEvents, sim::SimInputEvents, X11InputEvents>();
}

} // namespace quillon::platform
