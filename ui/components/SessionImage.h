#pragma once
// A picture of a session folder (a screenshot, a crop) read as every outside file is: a regular
// file of at most kSessionImageLimitBytes, so a FIFO or a device in its place cannot hang or fill
// the interface. The reader decodes the bytes held here.

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

namespace quillon {

// A screenshot of the largest screens is a few megabytes.
inline constexpr qint64 kSessionImageLimitBytes = 64 << 20;

// Opens the picture in the desktop's viewer when it is a file of the session itself: image paths
// come from "session.md", which anyone may edit.
void openSessionImage(const QString& path, const QString& sessionFolder);

class SessionImage
{
public:
    // With no readable file the reader reads nothing (a null image).
    explicit SessionImage(const QString& path);
    SessionImage(const SessionImage&) = delete;
    SessionImage& operator=(const SessionImage&) = delete;

    QImageReader& reader() { return m_reader; }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QImageReader m_reader;
};

} // namespace quillon
