#pragma once
// "--pointer-preview OUTPUT [BACKGROUND]": the laser trail preview written as a JPEG image, over
// the background image when it loads.

#include <QString>

#include <optional>

namespace quillon::diagnostics {

// Always 0; a write that fails prints a line on standard error.
int runPointerPreview(const QString& output, const std::optional<QString>& background);

} // namespace quillon::diagnostics
