#include "app/SingleInstance.h"

#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>

namespace quillon::app {

namespace {

constexpr qint64 kLongestLine = 4096;
const QByteArray kVersion = QByteArrayLiteral("version");
const QByteArray kShowMain = QByteArrayLiteral("showMain");
const QByteArray kQuit = QByteArrayLiteral("quit");
const QByteArray kOpen = QByteArrayLiteral("open ");

std::optional<qint64> wholeNumber(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

QByteArray InstanceMessage::encoded() const
{
    switch (request) {
    case InstanceRequest::version:
        return kVersion + '\n';
    case InstanceRequest::showMain:
        return kShowMain + '\n';
    case InstanceRequest::quit:
        return kQuit + '\n';
    case InstanceRequest::openUrl:
        return kOpen + url.toUtf8() + '\n';
    }
    return {};
}

std::optional<InstanceMessage> InstanceMessage::decode(QByteArrayView line)
{
    const QByteArray text = line.toByteArray().trimmed();
    if (text == kVersion)
        return InstanceMessage{InstanceRequest::version};
    if (text == kShowMain)
        return InstanceMessage{InstanceRequest::showMain};
    if (text == kQuit)
        return InstanceMessage{InstanceRequest::quit};
    if (text.startsWith(kOpen)) {
        const QString url = QString::fromUtf8(text.mid(kOpen.size()));
        if (url.startsWith(QStringLiteral("quillon://")))
            return InstanceMessage{InstanceRequest::openUrl, url};
    }
    return std::nullopt;
}

QString instanceSocketPath()
{
    return QDir(privateTempRoot()).filePath(QStringLiteral("instance"));
}

bool isOlderCopy(const QString& running, const QString& ours)
{
    const std::optional<qint64> theirs = wholeNumber(running);
    const std::optional<qint64> mine = wholeNumber(ours);
    return theirs && mine && *theirs < *mine;
}

std::optional<QString> SingleInstance::send(const InstanceMessage& message)
{
    QLocalSocket socket;
    socket.connectToServer(instanceSocketPath());
    if (!socket.waitForConnected(kSingleInstanceReplyMs))
        return std::nullopt;
    socket.write(message.encoded());
    if (!socket.waitForBytesWritten(kSingleInstanceReplyMs))
        return std::nullopt;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kSingleInstanceReplyMs))
            return std::nullopt;
    }
    return QString::fromUtf8(socket.readLine(kLongestLine).trimmed());
}

bool SingleInstance::handOverToRunningCopy(const QString& ourVersion, const QStringList& urls)
{
    // The version first: it decides between handing over and asking an older copy to quit.
    const std::optional<QString> running = send({InstanceRequest::version});
    if (!running)
        return false;
    if (isOlderCopy(*running, ourVersion)) {
        send({InstanceRequest::quit});
        return false;
    }
    if (urls.isEmpty())
        send({InstanceRequest::showMain});
    for (const QString& url : urls)
        send({InstanceRequest::openUrl, url});
    return true;
}

bool SingleInstance::listen(const QString& ourVersion, Handlers handlers)
{
    m_version = ourVersion;
    m_handlers = std::move(handlers);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = instanceSocketPath();
    if (!m_server->listen(path)) {
        // A socket left by a copy that crashed: nobody answers on it, so it can go.
        QLocalSocket stale;
        stale.connectToServer(path);
        if (stale.waitForConnected(kSingleInstanceReplyMs / 4))
            return false;
        QLocalServer::removeServer(path);
        if (!m_server->listen(path))
            return false;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kLongestLine)
                        socket->abort();
                    return;
                }
                const std::optional<InstanceMessage> message =
                    InstanceMessage::decode(socket->readLine(kLongestLine));
                socket->write(m_version.toUtf8() + '\n');
                socket->flush();
                socket->disconnectFromServer();
                if (!message)
                    return;
                switch (message->request) {
                case InstanceRequest::version:
                    break;
                case InstanceRequest::showMain:
                    if (m_handlers.showMain)
                        m_handlers.showMain();
                    break;
                case InstanceRequest::quit:
                    if (m_handlers.quit)
                        m_handlers.quit();
                    break;
                case InstanceRequest::openUrl:
                    if (m_handlers.openUrl)
                        m_handlers.openUrl(message->url);
                    break;
                }
            });
        }
    });
    return true;
}

} // namespace quillon::app
