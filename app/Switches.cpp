#include "app/SwitchRegistry.h"

#include "vocabulary/VocabImport.h"

namespace quillon::app {

// Each subsystem adds one call here when its diagnostic commands land.
void registerAllSwitches(SwitchRegistry& registry)
{
    registry.addHandler(1, VocabImport::runCommand);
}

} // namespace quillon::app
