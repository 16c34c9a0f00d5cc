#pragma once
// "--pointer-preview OUTPUT [BACKGROUND]": the laser trail preview written as a JPEG image, over
// the background image when it loads.

#include <QString>

#include <optional>

namespace quillon::diagnostics {

// 0 once the image is written; 1, with a line on standard error naming the file, when not.
int runPointerPreview(const QString& output, const std::optional<QString>& background);

} // namespace quillon::diagnostics
