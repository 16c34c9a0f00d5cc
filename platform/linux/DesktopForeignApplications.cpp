/*
 * Finds, raises and starts other applications through their desktop entries. An id leads
 * applicationPaths() to entry files, and open() goes back from a file to its id, first trying to
 * raise a window already there and only then reading the entry and starting its Exec line as split
 * by execArguments(). The class holds no state, and the two lookups Linux has no counterpart for
 * answer empty.
 */
#include "platform/linux/DesktopForeignApplications.h"

#include "platform/linux/DesktopEntry.h"
#include "platform/linux/X11Clients.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace quillon::platform {

QStringList DesktopForeignApplications::applicationPaths(const QString& applicationId) const
{
    // An id with a path separator names no desktop file.
    if (applicationId.isEmpty() || applicationId.contains(u'/'))
        return {};
    return QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation,
                                     applicationId + QStringLiteral(".desktop"));
}

std::optional<QVariantMap> DesktopForeignApplications::persistentDomain(const QString&) const
{
    return std::nullopt;
}

QMap<QString, QString> DesktopForeignApplications::textReplacements() const
{
    return {};
}

bool DesktopForeignApplications::open(const QString& applicationPath)
{
    // The entry's file name without ".desktop" is the application's id.
    if (x11ActivateApplication(QFileInfo(applicationPath).completeBaseName()))
        return true;
    const Result<DesktopEntry> entry = DesktopEntry::read(applicationPath);
    if (!entry)
        return false;
    // A missing Exec key reads as empty text, which yields no arguments, so open() reports failure
    // instead of starting an empty program name.
    QStringList arguments = execArguments(entry->value(QStringLiteral("Exec")).value_or(QString()));
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments);
}

QStringList execArguments(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype index = 0; index < exec.size(); ++index) {
        const QChar character = exec.at(index);
        // Outside quotes a backslash is an ordinary character.
        if (quoted && character == u'\\' && index + 1 < exec.size()) {
            current += exec.at(++index);
        } else if (character == u'"') {
            // Quotes may open inside a word: a"b c"d is the single argument ab cd.
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && character.isSpace()) {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else if (character == u'%' && index + 1 < exec.size()) {
            // A field code stands for files or addresses, none of which a plain start passes.
            if (exec.at(++index) == u'%')
                current += u'%';
            // A dropped code alone starts no argument, so in "app %U --new" the blank after %U
            // adds no empty one; --file=%f keeps --file=.
            inArgument = inArgument || !current.isEmpty();
        } else {
            current += character;
            inArgument = true;
        }
    }
    if (inArgument && !current.isEmpty())
        arguments << current;
    return arguments;
}

} // namespace quillon::platform
