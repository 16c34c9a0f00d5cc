/*
 * Passes the simulated and Qt players to selectFacility and returns its choice.
 */
#include "platform/Sounds.h"

#include "platform/linux/QtSounds.h"
#include "platform/sim/SimSounds.h"

namespace quillon::platform {

Sounds& sounds()
{
    return selectFacility<Sounds, sim::SimSounds, QtSounds>();
}

} // namespace quillon::platform
