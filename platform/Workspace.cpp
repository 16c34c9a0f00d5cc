#include "platform/Workspace.h"

#include "platform/linux/DesktopWorkspace.h"
#include "platform/sim/SimWorkspace.h"

#include <QString>

#include <atomic>

namespace quillon::platform {

namespace {
std::atomic<Workspace*> g_override{nullptr};
}

Workspace& workspace()
{
    if (Workspace* replacement = g_override.load())
        return *replacement;
    if (qEnvironmentVariable("QUILLON_PLATFORM") == QStringLiteral("sim")) {
        static sim::SimWorkspace simulated;
        return simulated;
    }
    static DesktopWorkspace desktop;
    return desktop;
}

ScopedWorkspace::ScopedWorkspace(Workspace& replacement)
    : m_previous(g_override.exchange(&replacement))
{}

ScopedWorkspace::~ScopedWorkspace()
{
    g_override.store(m_previous);
}

} // namespace quillon::platform
