#pragma once
// "--fn-priority-check": the talk key's priority rules on fixed tap scenarios and path cases,
// then the fn-watching taps installed now. The cases are data that the command and a test suite
// both run.

#include "platform/InputEvents.h"
#include "platform/Workspace.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::input {

struct TapScenario
{
    QString name;
    std::vector<platform::TapInfo> taps; // front first
    std::optional<qint64> expectedBlocker;
};

// Process 100 is this application, 200 another dictation tool, 300 another copy of us.
const std::vector<TapScenario>& fnPriorityScenarios();
std::optional<qint64> scenarioBlocker(const TapScenario& scenario);

struct PriorityCheck
{
    QString name;
    bool holds;
};
// The path, missed-press, fn-release and known-taker checks, in order.
std::vector<PriorityCheck> fnPriorityChecks(platform::Workspace& workspace);

// Prints every line and gives the exit status.
int runFnPriorityCheck(platform::Workspace& workspace, platform::InputEvents& events);

} // namespace quillon::input
