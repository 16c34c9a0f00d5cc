#include "app/SwitchRegistry.h"

#include "diagnostics/LearnCheck.h"

namespace quillon::app {

// Each subsystem adds one call here when its diagnostic commands land.
void registerAllSwitches(SwitchRegistry& registry)
{
    // Only the single-edit mode for now: the full check needs the correction learner.
    registry.add({.name = QStringLiteral("--learn-check"),
                  .minimumCount = 4,
                  .mode = RunMode::SelfExiting,
                  .order = 3101,
                  .run = [] { return diagnostics::runLearnCheckSingleEdit(); }});
}

} // namespace quillon::app
