#include "app/SingleInstance.h"

#include "core/Executor.h"
#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>

#include <vector>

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

struct SingleInstance::Listener
{
    QString version;
    Handlers handlers;
    QLocalServer server;
    // The clients being served; a client gone or disconnected no longer counts.
    std::vector<QPointer<QLocalSocket>> clients;

    bool listen();
    void accept();
    void answer(QLocalSocket* socket);
    void handle(const InstanceMessage& message) const;
};

bool SingleInstance::Listener::listen()
{
    const QString path = instanceSocketPath();
    if (server.listen(path))
        return true;
    // A socket left by a copy that crashed: nobody answers on it, so it can go.
    QLocalSocket stale;
    stale.connectToServer(path);
    if (stale.waitForConnected(kSingleInstanceReplyMs / 4))
        return false;
    QLocalServer::removeServer(path);
    return server.listen(path);
}

void SingleInstance::Listener::accept()
{
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        std::erase_if(clients, [](const QPointer<QLocalSocket>& client) {
            return !client || client->state() == QLocalSocket::UnconnectedState;
        });
        if (clients.size() >= kMostInstanceClients) {
            socket->abort();
            continue;
        }
        clients.emplace_back(socket);
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [this, socket] { answer(socket); });
        mainExecutor().postAfter(std::chrono::milliseconds(kSingleInstanceReplyMs),
                                 [idle = QPointer<QLocalSocket>(socket)] {
                                     if (idle)
                                         idle->abort();
                                 });
    }
}

void SingleInstance::Listener::answer(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestLine)
            socket->abort();
        return;
    }
    const std::optional<InstanceMessage> message =
        InstanceMessage::decode(socket->readLine(kLongestLine));
    socket->write(version.toUtf8() + '\n');
    socket->flush();
    socket->disconnectFromServer();
    if (message)
        handle(*message);
}

void SingleInstance::Listener::handle(const InstanceMessage& message) const
{
    switch (message.request) {
    case InstanceRequest::version:
        break;
    case InstanceRequest::showMain:
        if (handlers.showMain)
            handlers.showMain();
        break;
    case InstanceRequest::quit:
        if (handlers.quit)
            handlers.quit();
        break;
    case InstanceRequest::openUrl:
        if (handlers.openUrl)
            handlers.openUrl(message.url);
        break;
    }
}

void SingleInstance::keepListening(std::weak_ptr<Listener> weak)
{
    mainExecutor().postAfter(Seconds(kInstanceRelistenSeconds), [weak] {
        const std::shared_ptr<Listener> listener = weak.lock();
        if (!listener)
            return;
        if (!listener->server.isListening())
            listener->listen();
        keepListening(weak);
    });
}

bool SingleInstance::listen(const QString& ourVersion, Handlers handlers)
{
    m_listener = std::make_shared<Listener>();
    m_listener->version = ourVersion;
    m_listener->handlers = std::move(handlers);
    m_listener->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_listener->listen())
        return false;
    Listener* listener = m_listener.get();
    QObject::connect(&listener->server, &QLocalServer::newConnection, &listener->server,
                     [listener] { listener->accept(); });
    keepListening(m_listener);
    return true;
}

} // namespace quillon::app
