#include "services/SessionFileReads.h"

namespace quillon::SessionFiles {

namespace {

QString inSession(const QString& folder, const QString& name)
{
    return folder + u'/' + name;
}

} // namespace

Result<FileDescriptor> openSessionPart(const QString& path, qint64 limitBytes)
{
    return openRegularFile(path, limitBytes, Links::Refuse);
}

Result<QByteArray> readSessionPart(const QString& path, qint64 limitBytes)
{
    return readRegularFile(path, limitBytes, Links::Refuse);
}

Result<QString> readSessionPartText(const QString& path, qint64 limitBytes)
{
    return readUtf8File(path, limitBytes, Links::Refuse);
}

Result<QByteArray> readSessionFile(const QString& folder, const QString& name)
{
    return readSessionPart(inSession(folder, name));
}

Result<QString> readSessionText(const QString& folder, const QString& name)
{
    return readSessionPartText(inSession(folder, name));
}

bool hasSessionSubfolder(const QString& folder, const QString& name)
{
    return isRealFolder(inSession(folder, name));
}

} // namespace quillon::SessionFiles
