#pragma once
// Reading other applications' files safely: only regular files, never more than the import's
// limit plus one byte (so a file that grows while it is read is still caught), and a
// classification of the errors that mean the system refused access.

#include <QByteArray>
#include <QString>

#include <system_error>

namespace quillon::VocabImport {

struct BoundedRead
{
    QByteArray bytes;
    bool tooBig = false;   // larger than the limit (nothing is returned)
    std::error_code error; // the file could not be opened or read; a non-regular file is EINVAL
    bool ok() const { return !tooBig && !error; }
};

// Reads a regular file whole when it holds at most `limit` bytes.
BoundedRead readRegularFile(const QString& path, qint64 limit);

// Whether an error means that permission was denied (EACCES or EPERM).
bool isPermissionError(const std::error_code& error);

// "a/b" joined; `relative` may be empty.
QString joinPath(const QString& folder, const QString& relative);
// The last path component.
QString fileName(const QString& path);

} // namespace quillon::VocabImport
