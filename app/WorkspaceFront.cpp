#include "app/WorkspaceFront.h"

#include "platform/Workspace.h"

namespace quillon::app {

std::optional<FrontApplication> workspaceFrontApplication()
{
    const std::optional<platform::RunningApplication> front =
        platform::workspace().frontApplication();
    if (!front)
        return std::nullopt;
    return FrontApplication{front->pid, front->bundleId, front->localizedName};
}

} // namespace quillon::app
