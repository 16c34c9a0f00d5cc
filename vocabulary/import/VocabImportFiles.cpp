/*
 * Joins and splits slash-separated paths as plain text, without touching the file system, and
 * tells refused access from other read errors.
 */
#include "vocabulary/import/VocabImportFiles.h"

namespace quillon::VocabImport {

bool isPermissionError(const Error& error)
{
    return error.kind == ErrorKind::Refused;
}

QString joinPath(const QString& folder, const QString& relative)
{
    if (relative.isEmpty())
        return folder;
    if (folder.endsWith(u'/'))
        return folder + relative;
    return folder + u'/' + relative;
}

QString fileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // A path ending in a slash gives an empty name.
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace quillon::VocabImport
