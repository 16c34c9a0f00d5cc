/*
 * Draws a still picture of the laser by running the real overlay code over made-up cursor paths.
 * Two windowless overlays are fed frame by frame with invented times, then painted into one image,
 * so the preview follows changes to the live drawing. The save function builds that image and
 * passes it on to be written, or returns an error if it is null.
 */
#include "pointing/PointerPreview.h"

#include "platform/JpegImage.h"
#include "pointing/PointerOverlay.h"

#include <QPainter>

#include <cmath>

namespace quillon {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kRun = 0.6;
constexpr double kGrey = 0.96;
// Far off every display, so the overlays' windows would never show.
const QRectF kPreviewBounds(-10000, -10000, kPreviewWidth, kPreviewHeight);
// The click mark's box, top-left coordinates of the preview.
const QRectF kClickBox(330, 50, 60, 60);

} // namespace

QImage pointerTrailPreview(const std::optional<QImage>& background)
{
    QImage image(kPreviewWidth * kPreviewScale, kPreviewHeight * kPreviewScale,
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(QColor::fromRgbF(kGrey, kGrey, kGrey));
    QPainter painter(&image);
    // From here on the drawing uses preview points, and the painter turns them into pixels.
    painter.scale(kPreviewScale, kPreviewScale);
    if (background && !background->isNull())
        painter.drawImage(QRectF(0, 0, kPreviewWidth, kPreviewHeight), *background);

    PointerOverlay first(kPreviewBounds, PointerOverlay::Surface::none);
    PointerOverlay second(kPreviewBounds, PointerOverlay::Surface::none);
    for (double t = 0; t < kRun; t += kFrame) {
        // Positions are global and the overlay subtracts its origin of -10000, so this ellipse is
        // centred on (120, 150) in the preview. The second path moves around (250, 110).
        first.updateTrail(true, {45 * std::cos(14 * t) - 9880, 30 * std::sin(14 * t) - 9850}, t);
        second.updateTrail(true,
                           {70 * std::sin(17 * t) + 30 * std::sin(29 * t) - 9750,
                            45 * std::cos(13 * t) + 20 * std::sin(31 * t) - 9890},
                           t);
    }
    // Both overlays paint at the time of their last update, while the trails are still fresh.
    first.paint(painter);
    second.paint(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    PointerOverlay::paintClickMark(painter, kClickBox.center());
    return image;
}

Status renderPointerTrailPreview(const QString& path, const std::optional<QImage>& background)
{
    const QImage image = pointerTrailPreview(background);
    if (image.isNull())
        return Error{ErrorKind::Malformed, QStringLiteral("the preview image could not be made")};
    return writeJpeg(image, path);
}

} // namespace quillon
