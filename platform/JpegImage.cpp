#include "platform/JpegImage.h"

#include <QBuffer>

namespace quillon {

std::optional<QByteArray> jpegData(const QImage& image, int quality)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG", quality))
        return std::nullopt;
    return bytes;
}

Status writeJpeg(const QImage& image, const QString& path, int quality)
{
    const std::optional<QByteArray> bytes = jpegData(image, quality);
    if (!bytes)
        return Error{ErrorKind::Malformed, QStringLiteral("the image could not be encoded")};
    return writeAtomically(path, *bytes);
}

} // namespace quillon
