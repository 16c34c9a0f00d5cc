/*
 * Asks the desktop's file manager over D-Bus to show the given files, and opens the first file's
 * folder if that call fails.
 */
#include "ui/components/FileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quillon::ui {

namespace {

constexpr int kRevealLimitMs = 3000;

} // namespace

void revealInFileManager(const QStringList& files)
{
    // files.first() below needs at least one entry.
    if (files.isEmpty())
        return;
    QDBusMessage show = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    QStringList addresses;
    for (const QString& file : files)
        addresses << QUrl::fromLocalFile(file).toString();
    show << addresses << QString();
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(files.first()).absolutePath());
    // The call is asynchronous, so the interface does not wait up to 3 seconds for an answer. The
    // watcher has no parent and deletes itself once finished.
    auto* answer =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(show, kRevealLimitMs));
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer,
                     [folder](QDBusPendingCallWatcher* call) {
                         // A timeout counts as an error too. The folder was copied into the lambda
                         // because this runs after the function has returned.
                         if (call->isError())
                             QDesktopServices::openUrl(folder);
                         call->deleteLater();
                     });
}

void revealInFileManager(const QString& file)
{
    revealInFileManager(QStringList{file});
}

} // namespace quillon::ui
