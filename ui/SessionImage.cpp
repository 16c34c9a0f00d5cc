/*
 * Reads a file into memory once and lets m_reader work on that buffer; a failed read leaves it
 * empty.
 */
#include "ui/SessionImage.h"

#include "core/Files.h"

namespace quillon {

SessionImage::SessionImage(const QString& path)
    : m_bytes(readRegularFile(path, kSessionImageLimitBytes).valueOr(QByteArray()))
    , m_buffer(&m_bytes)
{
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
}

} // namespace quillon
