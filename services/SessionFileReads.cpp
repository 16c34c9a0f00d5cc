#include "services/SessionFileReads.h"

#include "core/Files.h"

namespace quillon::SessionFiles {

namespace {

QString inSession(const QString& folder, const QString& name)
{
    return folder + u'/' + name;
}

} // namespace

Result<QByteArray> readSessionFile(const QString& folder, const QString& name)
{
    return readRegularFile(inSession(folder, name), kTextFileLimitBytes, Links::Refuse);
}

Result<QString> readSessionText(const QString& folder, const QString& name)
{
    return readUtf8File(inSession(folder, name), kTextFileLimitBytes, Links::Refuse);
}

bool hasSessionSubfolder(const QString& folder, const QString& name)
{
    return isRealFolder(inSession(folder, name));
}

} // namespace quillon::SessionFiles
