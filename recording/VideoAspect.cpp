/*
 * Opens the file, picks its best video stream and reads the rotation from the stream's display
 * matrix. The coded size is then turned by that angle, and the box around the result gives the
 * aspect. A failure at any step gives no aspect, except a missing or unusable matrix, which counts
 * as no rotation.
 */
#include "recording/VideoAspect.h"

#include "platform/linux/FfmpegInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <QTransform>

#include <chrono>
#include <cmath>

namespace quillon {

namespace {

// Probing a damaged or endless file gives up after this long.
constexpr auto kProbeLimit = std::chrono::seconds(5);

double rotationOf(const AVStream& stream)
{
    std::size_t size = 0;
    const std::uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(std::int32_t))
        return 0;
    const double degrees = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    // FFmpeg gives NaN for a matrix with no usable scale.
    return std::isfinite(degrees) ? degrees : 0;
}

} // namespace

std::optional<double> displayAspect(QSize natural, double rotationDegrees)
{
    // mapRect gives the upright box around the turned rectangle, so the direction of the turn does
    // not matter: 1920 × 1080 at 90 or -90 degrees becomes 1080 × 1920, an aspect of 0.5625.
    const QRectF turned =
        QTransform().rotate(rotationDegrees).mapRect(QRectF(QPointF(), QSizeF(natural)));
    // Rounding removes the dust a quarter turn leaves in the sine and cosine.
    const double width = std::round(turned.width() * 1e6) / 1e6;
    const double height = std::round(turned.height() * 1e6) / 1e6;
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    return std::abs(width / height);
}

std::optional<double> videoDisplayAspect(const QString& path)
{
    const platform::FfmpegInput input(path, kProbeLimit);
    if (!input)
        return std::nullopt;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return std::nullopt;
    const AVStream& stream = *input->streams[index];
    return displayAspect({stream.codecpar->width, stream.codecpar->height}, rotationOf(stream));
}

} // namespace quillon
