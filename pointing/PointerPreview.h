#pragma once
// The still preview of the laser: two synthetic trails and a click mark drawn at twice the
// scale into a 520 × 300 point image over light grey (or a background) and written as JPEG.

#include "core/Files.h"

#include <QImage>
#include <QString>

#include <optional>

namespace quillon {

inline constexpr int kPreviewWidth = 520;
inline constexpr int kPreviewHeight = 300;
inline constexpr int kPreviewScale = 2;

QImage pointerTrailPreview(const std::optional<QImage>& background);
Status renderPointerTrailPreview(const QString& path, const std::optional<QImage>& background);

} // namespace quillon
