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
#include <functional>

namespace quillon::platform {

namespace {

const QByteArray kDefaultsGroup = QByteArrayLiteral("[Default Applications]");
const QByteArray kAddedGroup = QByteArrayLiteral("[Added Associations]");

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

namespace {

// The list with the line of `key` in `group` replaced by what `changed` makes of its value (an
// empty value when the group has no such line), every other line kept; the group is added at the
// end when the list has none.
QByteArray withValue(const QByteArray& list, const QByteArray& group, const QByteArray& key,
                     const std::function<QByteArray(const QByteArray&)>& changed)
{
    const QByteArray prefix = key + '=';
    QList<QByteArray> lines = list.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    bool inGroup = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = lines[i].trimmed();
        if (trimmed.startsWith('[')) {
            inGroup = trimmed == group;
            continue;
        }
        if (inGroup && trimmed.startsWith(prefix)) {
            lines[i] = prefix + changed(trimmed.mid(prefix.size()));
            return lines.join('\n') + '\n';
        }
    }
    const auto header = std::find_if(lines.begin(), lines.end(), [&](const QByteArray& each) {
        return each.trimmed() == group;
    });
    const QByteArray line = prefix + changed({});
    if (header == lines.end())
        lines << group << line;
    else
        lines.insert(header + 1, line);
    return lines.join('\n') + '\n';
}

} // namespace

QByteArray withSchemeHandler(const QByteArray& list, const QString& type, const QString& entry)
{
    const QByteArray key = type.toUtf8();
    const QByteArray ours = entry.toUtf8();
    const QByteArray withDefault =
        withValue(list, kDefaultsGroup, key, [&](const QByteArray&) { return ours; });
    // The desktop's portal, and every opener built on GLib, offers only the applications
    // associated with the type (an entry's own MimeType counts only once a cache lists it); a
    // default among none is never used. Ours goes first, the user's other choices stay.
    return withValue(withDefault, kAddedGroup, key, [&](const QByteArray& value) -> QByteArray {
        QList<QByteArray> entries = value.split(';');
        entries.removeIf([&](const QByteArray& each) { return each.isEmpty() || each == ours; });
        entries.prepend(ours);
        return entries.join(';') + ';';
    });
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
        listPath, withSchemeHandler(contentsOf(listPath), schemeType(scheme), desktopFile));
    if (!list)
        return SchemeRegistration::failed;
    return *entry || *list ? SchemeRegistration::registered : SchemeRegistration::alreadyDefault;
}

} // namespace quillon::platform
