#include "platform/WindowShape.h"

#include "platform/Displays.h"

#include <QBitmap>

#include <cmath>

namespace quillon::platform {

bool windowsNeedShapes()
{
    return !displays().composited();
}

QRegion paintedShape(const QImage& painted)
{
    // The default threshold keeps the pixels of alpha 128 and above.
    const QRegion opaque(QBitmap::fromImage(painted.createAlphaMask()));
    return opaque.isEmpty() ? QRegion(-1, -1, 1, 1) : opaque;
}

QRegion inDevicePixels(const QRegion& region, double ratio)
{
    QRegion scaled;
    for (const QRect& rect : region) {
        const int left = int(std::floor(rect.x() * ratio));
        const int top = int(std::floor(rect.y() * ratio));
        const int right = int(std::ceil((rect.x() + rect.width()) * ratio));
        const int bottom = int(std::ceil((rect.y() + rect.height()) * ratio));
        scaled += QRect(left, top, right - left, bottom - top);
    }
    return scaled;
}

} // namespace quillon::platform
