#include "platform/CrashReports.h"

#include "platform/linux/LinuxCrashReports.h"
#include "platform/sim/SimCrashReports.h"

#include <QString>

#include <atomic>

namespace quillon::platform {

namespace {
std::atomic<CrashReports*> g_override{nullptr};
}

CrashReports& crashReports()
{
    if (CrashReports* replacement = g_override.load())
        return *replacement;
    if (qEnvironmentVariable("QUILLON_PLATFORM") == u"sim") {
        static sim::SimCrashReports simulated;
        return simulated;
    }
    static LinuxCrashReports real;
    return real;
}

ScopedCrashReports::ScopedCrashReports(CrashReports& replacement)
    : m_previous(g_override.exchange(&replacement))
{
}

ScopedCrashReports::~ScopedCrashReports()
{
    g_override.store(m_previous);
}

} // namespace quillon::platform
