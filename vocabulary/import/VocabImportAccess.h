#pragma once
// Whether reading a path would touch a place that the system guards with a privacy prompt
// (removable and network volumes, the user's documents and media folders, cloud and container
// storage). Symbolic links are followed one component at a time, so a link cannot hide a
// protected folder.

#include <QString>

namespace quillon::VocabImport {

bool needsAccess(const QString& path, const QString& home);

} // namespace quillon::VocabImport
