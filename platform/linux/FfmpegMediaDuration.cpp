#include "platform/linux/FfmpegMediaDuration.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cmath>

namespace quillon::platform {

namespace {

// Probing a damaged or endless file gives up after this long.
constexpr auto kProbeLimit = std::chrono::seconds(5);

int pastDeadline(void* opaque)
{
    const auto* deadline = static_cast<std::chrono::steady_clock::time_point*>(opaque);
    return std::chrono::steady_clock::now() > *deadline ? 1 : 0;
}

} // namespace

std::optional<double> FfmpegMediaDuration::seconds(const QString& path) const
{
    auto deadline = std::chrono::steady_clock::now() + kProbeLimit;
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return std::nullopt;
    context->interrupt_callback = {pastDeadline, &deadline};
    const QByteArray file = path.toUtf8();
    // On failure avformat_open_input frees the context itself.
    if (avformat_open_input(&context, file.constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<double> result;
    if (avformat_find_stream_info(context, nullptr) >= 0 && context->duration != AV_NOPTS_VALUE) {
        const double seconds = double(context->duration) / AV_TIME_BASE;
        if (std::isfinite(seconds) && seconds > 0)
            result = seconds;
    }
    avformat_close_input(&context);
    return result;
}

} // namespace quillon::platform
