#pragma once
// A session's files are read only inside its folder: a symbolic link at a file's name could
// point anywhere (another session, the user's documents), so it is refused, not followed.
// Every reader of a session folder goes through these; the file names are in SessionFiles.h.

#include "core/Files.h"
#include "core/Result.h"
#include "services/SessionFiles.h"

#include <QByteArray>
#include <QString>

namespace quillon::SessionFiles {

// The session file at `path` (in a session folder or its ".screens"), opened for reading, up to
// limitBytes; a link is Unsupported, like any file that is not a regular one.
Result<FileDescriptor> openSessionPart(const QString& path, qint64 limitBytes);
// Such a file whole.
Result<QByteArray> readSessionPart(const QString& path, qint64 limitBytes = kTextFileLimitBytes);
// Such a file as UTF-8 text.
Result<QString> readSessionPartText(const QString& path, qint64 limitBytes = kTextFileLimitBytes);

// The file `name` of the session at `folder`, whole, up to kTextFileLimitBytes.
Result<QByteArray> readSessionFile(const QString& folder, const QString& name);
// The same as UTF-8 text; session.md unless another name is given.
Result<QString> readSessionText(const QString& folder, const QString& name = kSession);
// Whether the session's subfolder `name` (".screens") is a folder in it, not a link elsewhere.
bool hasSessionSubfolder(const QString& folder, const QString& name);

} // namespace quillon::SessionFiles
