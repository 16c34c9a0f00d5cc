#include "platform/MediaDuration.h"

#include "platform/linux/FfmpegMediaDuration.h"
#include "platform/sim/SimMediaDuration.h"

#include <QtGlobal>

#include <atomic>

namespace quillon::platform {

namespace {
std::atomic<MediaDuration*> g_override{nullptr};
}

MediaDuration& mediaDuration()
{
    if (MediaDuration* replacement = g_override.load())
        return *replacement;
    if (qEnvironmentVariable("QUILLON_PLATFORM") == QStringLiteral("sim")) {
        static sim::SimMediaDuration simulated;
        return simulated;
    }
    static FfmpegMediaDuration real;
    return real;
}

ScopedMediaDuration::ScopedMediaDuration(MediaDuration& replacement)
    : m_previous(g_override.exchange(&replacement))
{
}

ScopedMediaDuration::~ScopedMediaDuration()
{
    g_override.store(m_previous);
}

} // namespace quillon::platform
