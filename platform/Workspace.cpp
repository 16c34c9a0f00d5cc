#include "platform/Workspace.h"

#include "platform/sim/SimWorkspace.h"

#include <atomic>

namespace quillon::platform {

namespace {
std::atomic<Workspace*> g_override{nullptr};
}

Workspace& workspace()
{
    if (Workspace* replacement = g_override.load())
        return *replacement;
    // No desktop integration for running applications yet: the simulated workspace serves both
    // selections until the X11 one lands.
    static sim::SimWorkspace simulated;
    return simulated;
}

ScopedWorkspace::ScopedWorkspace(Workspace& replacement)
    : m_previous(g_override.exchange(&replacement))
{}

ScopedWorkspace::~ScopedWorkspace()
{
    g_override.store(m_previous);
}

} // namespace quillon::platform
