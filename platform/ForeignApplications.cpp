#include "platform/ForeignApplications.h"

#include "platform/linux/DesktopForeignApplications.h"
#include "platform/sim/SimForeignApplications.h"

#include <QtGlobal>

#include <atomic>

namespace quillon::platform {

namespace {
std::atomic<ForeignApplications*> g_override{nullptr};
}

ForeignApplications& foreignApplications()
{
    if (ForeignApplications* replacement = g_override.load())
        return *replacement;
    if (qEnvironmentVariable("QUILLON_PLATFORM") == QLatin1String("sim")) {
        static sim::SimForeignApplications simulated;
        return simulated;
    }
    static DesktopForeignApplications desktop;
    return desktop;
}

ScopedForeignApplications::ScopedForeignApplications(ForeignApplications& replacement)
    : m_previous(g_override.exchange(&replacement))
{
}

ScopedForeignApplications::~ScopedForeignApplications()
{
    g_override.store(m_previous);
}

} // namespace quillon::platform
