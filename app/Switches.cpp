#include "app/SwitchRegistry.h"

namespace quillon::app {

// Each subsystem adds one call here when its diagnostic commands land.
void registerAllSwitches(SwitchRegistry& /*registry*/)
{
}

} // namespace quillon::app
