#pragma once
// Paths of other applications' files, and the classification of the read errors that mean the
// system refused access. The files themselves are read with the core reader (core/Files.h):
// regular files only, within the import's limit.

#include "core/Result.h"

#include <QString>

namespace quillon::VocabImport {

// Whether a read failed because the system refused access (EACCES or EPERM).
bool isPermissionError(const Error& error);

// "a/b" joined; `relative` may be empty.
QString joinPath(const QString& folder, const QString& relative);
// The last path component.
QString fileName(const QString& path);

} // namespace quillon::VocabImport
