/*
 * Renders the laser trail preview to `output` and reports the result as 0 or 1.
 */
#include "diagnostics/pointing/PointerPreviewCommand.h"

#include "pointing/PointerPreview.h"

#include <QImage>

#include <cstdio>

namespace quillon::diagnostics {

int runPointerPreview(const QString& output, const std::optional<QString>& background)
{
    std::optional<QImage> image;
    if (background) {
        // A background that fails to load leaves `image` empty, and the preview is rendered
        // without it.
        QImage loaded(*background);
        if (!loaded.isNull())
            image = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const Status written = renderPointerTrailPreview(output, image);
    if (!written) {
        std::fprintf(stderr, "✗ %s\n", qPrintable(written.error().message));
        return 1;
    }
    return 0;
}

} // namespace quillon::diagnostics
