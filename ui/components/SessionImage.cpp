/*
 * Hands a session's picture to the desktop's viewer, or loads its bytes into memory for a
 * QImageReader to decode from there.
 */
#include "ui/components/SessionImage.h"

#include "core/Files.h"
#include "services/SessionFileReads.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quillon {

void openSessionImage(const QString& path, const QString& sessionFolder)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(sessionFolder).canonicalFilePath();
    // Canonical paths have links and ".." resolved and are empty for a missing file. The added
    // slash lets root /s/a match /s/a/x.png but not /s/ab/x.png.
    if (!file.isEmpty() && !root.isEmpty() && file.startsWith(root + u'/'))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

SessionImage::SessionImage(const QString& path)
    : m_bytes(SessionFiles::readSessionPart(path, kSessionImageLimitBytes).valueOr(QByteArray()))
    , m_buffer(&m_bytes)
{
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
}

} // namespace quillon
