/*
 * Picks where appearance settings come from: the simulated desktop or the GSettings
 * implementation.
 */
#include "platform/Appearance.h"

#include "platform/linux/GSettingsAppearance.h"
#include "platform/sim/SimAppearance.h"

namespace quillon::platform {

Appearance& appearance()
{
    return selectFacility<Appearance, sim::SimAppearance, GSettingsAppearance>();
}

} // namespace quillon::platform
