#pragma once
// "--pill-preview PNG [SESSION]": the pill in a fixed set of phases, docked at the bottom and at
// the side, beside the result card, rendered off screen at scale 2 into one PNG. Also the canvas
// the pill's preview images share: padding, a grey gradient, scale 2.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <optional>
#include <vector>

namespace quillon::pill {

inline constexpr double kPreviewScale = 2;
inline constexpr double kPreviewPadding = 20;
inline constexpr double kPreviewSpacing = 24;
inline const QColor kPreviewBackdrop = QColor::fromRgbF(0, 0, 0, 0.05f);

// The sample levels of a preview pill: |sin(0.9 i)| × 0.6 + 0.25 for the 15 bars.
std::vector<double> previewLevels();

// An image of a size in points, at scale 2, on the previews' vertical grey gradient.
class PreviewCanvas
{
public:
    explicit PreviewCanvas(const QSizeF& size);
    QPainter& painter() { return m_painter; }
    QImage finish();

private:
    QImage m_image;
    QPainter m_painter;
};

// The image encoded as PNG in memory; empty when it cannot be encoded.
QByteArray encodePng(const QImage& image);
// Writes the image as PNG and prints "ok WIDTH HEIGHT"; a write that fails is reported on
// standard error with status 1.
int writePreview(const QImage& image, const QString& outputPath);

// The preview image; the card shows the session's "session.md" when one is given.
QImage renderPillPreview(const std::optional<QString>& sessionFolder);
int runPillPreview(const QString& outputPath, const std::optional<QString>& sessionFolder);

} // namespace quillon::pill
