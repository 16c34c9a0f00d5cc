#include "platform/LocalKeyEvents.h"

#include "platform/linux/QtLocalKeyEvents.h"
#include "platform/sim/SimLocalKeyEvents.h"

namespace quillon::platform {

LocalKeyEvents& localKeyEvents()
{
    return selectFacility<LocalKeyEvents, sim::SimLocalKeyEvents, QtLocalKeyEvents>();
}

} // namespace quillon::platform
