#include "app/SwitchRegistry.h"

#include "diagnostics/CommandLine.h"
#include "diagnostics/ObfCheck.h"
#include "diagnostics/PointerModeCheck.h"
#include "diagnostics/PointingFlings.h"
#include "diagnostics/PointingSim.h"

namespace quillon::app {

namespace {

void registerListSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--obf-check"),
                  .minimumCount = 2,
                  .mode = RunMode::SelfExiting,
                  .order = 23,
                  .run = [] { return diagnostics::runObfCheck(diagnostics::arguments()); }});
}

void registerPointingSwitches(SwitchRegistry& registry)
{
    using namespace diagnostics;
    registry.add({.name = QStringLiteral("--pointer-mode-check"),
                  .mode = RunMode::Check,
                  .order = 28,
                  .run = [] { return runPointerModeCheck(standardOutput()) ? 0 : 1; }});
    registry.add({.name = QStringLiteral("--pointing-fling-grid"), .order = 31, .run = [] {
                      return runPointingFlingGrid(true, true, standardOutput());
                  }});
    registry.add({.name = QStringLiteral("--pointing-sim"), .order = 32, .run = [] {
                      return runPointingSim(standardOutput());
                  }});
}

} // namespace

// Each subsystem adds one call here when its diagnostic commands land.
void registerAllSwitches(SwitchRegistry& registry)
{
    registerListSwitches(registry);
    registerPointingSwitches(registry);
}

} // namespace quillon::app
