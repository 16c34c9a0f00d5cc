#include "platform/linux/FfmpegMediaDuration.h"

#include "platform/linux/FfmpegInput.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cmath>

namespace quillon::platform {

namespace {

// Probing a damaged or endless file gives up after this long.
constexpr auto kProbeLimit = std::chrono::seconds(5);

} // namespace

std::optional<double> FfmpegMediaDuration::seconds(const QString& path) const
{
    const FfmpegInput input(path, kProbeLimit);
    if (!input || input->duration == AV_NOPTS_VALUE)
        return std::nullopt;
    const double seconds = double(input->duration) / AV_TIME_BASE;
    if (std::isfinite(seconds) && seconds > 0)
        return seconds;
    return std::nullopt;
}

} // namespace quillon::platform
