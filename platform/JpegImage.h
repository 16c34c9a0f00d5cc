#pragma once
// JPEG encoding of images: as data, or written to a file atomically.

#include "core/Files.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace quillon {

// The quality of images written for people to look at.
inline constexpr int kWrittenJpegQuality = 82;

// Quality 0 to 100; none when the encoding fails.
std::optional<QByteArray> jpegData(const QImage& image, int quality);
Status writeJpeg(const QImage& image, const QString& path, int quality = kWrittenJpegQuality);

} // namespace quillon
