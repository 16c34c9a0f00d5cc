/*
 * Sends a line to the active override if there is one, else to standard error while the switch is
 * on.
 */
#include "platform/DebugLog.h"

#include "core/ScopedOverride.h"

#include <atomic>
#include <cstdio>

namespace quillon::platform {

namespace {

// Atomic because one thread may switch it while others log.
std::atomic<DebugLogging> g_logging{DebugLogging::Off};

} // namespace

void setDebugLogging(DebugLogging logging)
{
    g_logging = logging;
}

void debugLog(const QString& line)
{
    if (const DebugLogLines* lines = ScopedOverride<DebugLogLines>::active()) {
        lines->write(line);
        return;
    }
    if (g_logging == DebugLogging::On)
        std::fprintf(stderr, "Quillon %s\n", line.toUtf8().constData());
}

} // namespace quillon::platform
