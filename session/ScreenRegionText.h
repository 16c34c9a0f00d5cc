#pragma once
// Text recognition of the screen region above the focused field, for applications that draw
// their text without exposing it: the region's choice, one capture of it, and the recognised
// lines, all within the read's deadline.

#include <QRectF>
#include <QStringList>

#include <optional>

namespace quillon::ScreenContext {

std::optional<QRectF> ocrRect(const std::optional<QRectF>& focus,
                              const std::optional<QRectF>& window);

// The recognised lines of the region, in reading order; empty on any failure, when the capture
// has not come by the deadline (uptime seconds), and when a window of this program or of a
// password manager lies over the region: a capture of the desktop's pixels could not leave it
// out. A recognition started before the deadline runs to its end and its lines count. Blocks
// the calling thread (never the main one).
QStringList ocrLines(const QRectF& region, double deadline);

} // namespace quillon::ScreenContext
