#include "platform/SchemeHandler.h"

#include "core/Files.h"
#include "platform/Facility.h"
#include "platform/Paths.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace quillon::platform {

namespace {

const QByteArray kDefaultsGroup = QByteArrayLiteral("[Default Applications]");

QString schemeType(const QString& scheme)
{
    return QStringLiteral("x-scheme-handler/") + scheme;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the file unless it already holds the text: true when it was written.
Result<bool> keep(const QString& path, const QByteArray& text)
{
    if (QFile::exists(path) && contentsOf(path) == text)
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Error{ErrorKind::Unwritable, QStringLiteral("cannot create the folder of %1").arg(path)};
    if (Status written = writeAtomically(path, text); !written)
        return written.error();
    return true;
}

} // namespace

QByteArray schemeHandlerEntry(const QString& scheme, const QString& executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillon\n"
                          "Exec=%1 %u\n"
                          "Icon=quillon\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=%2;\n")
        .arg(quotedExecArgument(executable), schemeType(scheme))
        .toUtf8();
}

QByteArray withDefaultApplication(const QByteArray& list, const QString& type,
                                  const QString& entry)
{
    const QByteArray key = type.toUtf8() + '=';
    const QByteArray line = key + entry.toUtf8();
    QList<QByteArray> lines = list.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = lines[i].trimmed();
        if (trimmed.startsWith('[')) {
            group = trimmed == kDefaultsGroup ? i : -1;
            continue;
        }
        if (group >= 0 && trimmed.startsWith(key)) {
            lines[i] = line;
            return lines.join('\n') + '\n';
        }
    }
    const auto header = std::find_if(lines.begin(), lines.end(), [](const QByteArray& each) {
        return each.trimmed() == kDefaultsGroup;
    });
    if (header == lines.end())
        lines << kDefaultsGroup << line;
    else
        lines.insert(header + 1, line);
    return lines.join('\n') + '\n';
}

SchemeRegistration registerSchemeHandler(const QString& scheme, const QString& desktopFile,
                                         const QString& executable)
{
    if (simulatedDesktop())
        return SchemeRegistration::alreadyDefault;
    if (!QDir::isAbsolutePath(executable))
        return SchemeRegistration::failed;
    const Result<bool> entry = keep(paths::applicationsFolder() + u'/' + desktopFile,
                                    schemeHandlerEntry(scheme, executable));
    if (!entry)
        return SchemeRegistration::failed;
    const QString listPath = paths::defaultApplicationsFile();
    const Result<bool> list = keep(
        listPath, withDefaultApplication(contentsOf(listPath), schemeType(scheme), desktopFile));
    if (!list)
        return SchemeRegistration::failed;
    return *entry || *list ? SchemeRegistration::registered : SchemeRegistration::alreadyDefault;
}

} // namespace quillon::platform
