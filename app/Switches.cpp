#include "app/SwitchRegistry.h"

#include "diagnostics/CommandLine.h"
#include "diagnostics/PolishCheck.h"

namespace quillon::app {

// Each subsystem adds one call here when its diagnostic commands land.
void registerAllSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--polish-check"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 41,
                  .run = [] { return diagnostics::runPolishCheck(diagnostics::arguments().at(2)); }});
}

} // namespace quillon::app
