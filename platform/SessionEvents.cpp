#include "platform/SessionEvents.h"

#include "platform/linux/DBusSessionEvents.h"
#include "platform/sim/SimSessionEvents.h"

#include <QString>

#include <atomic>

namespace quillon::platform {

namespace {
std::atomic<SessionEvents*> g_override{nullptr};
}

SessionEvents& sessionEvents()
{
    if (SessionEvents* replacement = g_override.load())
        return *replacement;
    if (qEnvironmentVariable("QUILLON_PLATFORM") == QStringLiteral("sim")) {
        static sim::SimSessionEvents simulated;
        return simulated;
    }
    static DBusSessionEvents real;
    return real;
}

ScopedSessionEvents::ScopedSessionEvents(SessionEvents& replacement)
    : m_previous(g_override.exchange(&replacement))
{
}

ScopedSessionEvents::~ScopedSessionEvents()
{
    g_override.store(m_previous);
}

} // namespace quillon::platform
