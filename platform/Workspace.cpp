#include "platform/Workspace.h"

#include "core/Executor.h"

#include "platform/linux/DesktopWorkspace.h"
#include "platform/sim/SimWorkspace.h"

namespace quillon::platform {

QStringList Workspace::alsoKnownAs(const QString&) const
{
    return {};
}

void Workspace::findDefaultBrowser(BrowserAnswer done) const
{
    mainExecutor().post([done = std::move(done)] { done(std::nullopt); });
}

bool Workspace::focusInNotification() const
{
    return false;
}

void Workspace::stopWatching() {}

void Workspace::close() {}

Workspace& workspace()
{
    return selectFacility<Workspace, sim::StandardSimWorkspace, DesktopWorkspace>();
}

} // namespace quillon::platform
