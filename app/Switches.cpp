#include "app/SwitchRegistry.h"

#include "diagnostics/CommandLine.h"
#include "diagnostics/ObfCheck.h"

namespace quillon::app {

// Each subsystem adds one call here when its diagnostic commands land.
void registerAllSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--obf-check"),
                  .minimumCount = 2,
                  .mode = RunMode::SelfExiting,
                  .order = 23,
                  .run = [] { return diagnostics::runObfCheck(diagnostics::arguments()); }});
}

} // namespace quillon::app
