#include "platform/LoginItem.h"

#include "core/Files.h"
#include "platform/Paths.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillon::platform {

namespace {

const QString kEntryName = QStringLiteral("quillon.desktop");

} // namespace

QString loginItemPath()
{
    return paths::autostartFolder() + u'/' + kEntryName;
}

bool loginItemRegistered()
{
    const QString path = loginItemPath();
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // A line "Hidden=true" in the entry's main group switches it off.
    bool inEntryGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inEntryGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (inEntryGroup && equals > 0 && line.left(equals).trimmed() == "Hidden" &&
            line.mid(equals + 1).trimmed() == "true")
            return false;
    }
    return true;
}

QByteArray loginItemEntry(const QString& executable)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quillon\n"
                                        "Exec=%1\n"
                                        "Icon=quillon\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(quotedExecArgument(executable));
    return text.toUtf8();
}

Status registerLoginItem(const QString& executable)
{
    if (!QDir::isAbsolutePath(executable))
        return Error{ErrorKind::Unsupported, QStringLiteral("the program's path is not absolute")};
    const QString folder = paths::autostartFolder();
    if (!QDir().mkpath(folder))
        return Error{ErrorKind::Unwritable, QStringLiteral("cannot create %1").arg(folder)};
    return writeAtomically(loginItemPath(), loginItemEntry(executable));
}

Status unregisterLoginItem()
{
    const QString path = loginItemPath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    // QFile::remove unlinks a symbolic link itself, never what it points at.
    if (!QFile::remove(path))
        return Error{ErrorKind::Unwritable, QStringLiteral("cannot remove %1").arg(path)};
    return {};
}

} // namespace quillon::platform
