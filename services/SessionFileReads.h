#pragma once
// A session's files are read only inside its folder: a symbolic link at a file's name could
// point anywhere (another session, the user's documents), so it is refused, not followed.
// Readers of session folders go through these; the file names are in SessionFiles.h.

#include "core/Result.h"
#include "services/SessionFiles.h"

#include <QByteArray>
#include <QString>

namespace quillon::SessionFiles {

// The file `name` of the session at `folder`, whole, up to kTextFileLimitBytes; a link is
// Unsupported, like any file that is not a regular one.
Result<QByteArray> readSessionFile(const QString& folder, const QString& name);
// The same as UTF-8 text; session.md unless another name is given.
Result<QString> readSessionText(const QString& folder, const QString& name = kSession);
// Whether the session's subfolder `name` (".screens") is a folder in it, not a link elsewhere.
bool hasSessionSubfolder(const QString& folder, const QString& name);

} // namespace quillon::SessionFiles
