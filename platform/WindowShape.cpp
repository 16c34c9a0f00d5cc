#include "platform/WindowShape.h"

#include "platform/Displays.h"

#include <QBitmap>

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

} // namespace quillon::platform
