#include "ui/components/FileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quillon::ui {

namespace {

constexpr int kRevealLimitMs = 3000;

} // namespace

void revealInFileManager(const QString& file)
{
    QDBusMessage show = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    show << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    const QDBusMessage answer =
        QDBusConnection::sessionBus().call(show, QDBus::Block, kRevealLimitMs);
    if (answer.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

} // namespace quillon::ui
