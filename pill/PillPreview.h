#pragma once
// "--pill-preview PNG [SESSION]": the pill in a fixed set of phases, docked at the bottom and at
// the side, beside a result card, rendered off screen at scale 2 into one PNG.

#include <QImage>
#include <QString>

#include <optional>

namespace quillon::pill {

inline constexpr double kPreviewScale = 2;

// The preview image; the card shows the session's "session.md" when one is given.
QImage renderPillPreview(const std::optional<QString>& sessionFolder);
// Writes the image and prints "ok WIDTH HEIGHT".
int runPillPreview(const QString& outputPath, const std::optional<QString>& sessionFolder);

} // namespace quillon::pill
