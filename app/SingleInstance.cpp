#include "app/SingleInstance.h"

#include "core/Executor.h"
#include "core/Files.h"
#include "services/L.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace quillon::app {

namespace {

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

// What is left of the deadline, for Qt's waits: never negative, which they take as "forever".
int remainingMs(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 0));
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

int sayRunningCopyUnreachable()
{
    const QByteArray line = L(QStringLiteral("app.runningCopyUnreachable")).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    return kExitRunningCopyUnreachable;
}

bool isOlderCopy(const QString& running, const QString& ours)
{
    const std::optional<qint64> theirs = wholeNumber(running);
    const std::optional<qint64> mine = wholeNumber(ours);
    return theirs && mine && *theirs < *mine;
}

SingleInstance::Answer SingleInstance::ask(const InstanceMessage& message, QDeadlineTimer deadline)
{
    QLocalSocket socket;
    socket.connectToServer(instanceSocketPath());
    if (!socket.waitForConnected(remainingMs(deadline))) {
        // Refused or missing: nobody listens. A connect that only took too long is a copy.
        const bool nobody = socket.error() == QLocalSocket::ConnectionRefusedError ||
                            socket.error() == QLocalSocket::ServerNotFoundError;
        return {std::nullopt, !nobody};
    }
    socket.write(message.encoded());
    if (!socket.waitForBytesWritten(remainingMs(deadline)))
        return {};
    // Every read counts against the one deadline: a copy that sends its line piece by piece
    // cannot keep this start waiting.
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(remainingMs(deadline)))
            return {};
    }
    const QByteArray line = socket.readLine(kLongestInstanceLine + 1);
    if (!line.endsWith('\n'))
        return {};
    return {QString::fromUtf8(line.trimmed())};
}

std::optional<QString> SingleInstance::send(const InstanceMessage& message)
{
    return ask(message).line;
}

HandOver SingleInstance::handOverToRunningCopy(const QString& ourVersion, const QStringList& urls,
                                               double limitSeconds)
{
    // The version first: it decides between handing over and asking an older copy to quit. A
    // copy slow to answer is waited for up to the limit on the one connection: a new one would
    // only join the queue behind the first.
    const QDeadlineTimer deadline(qint64(limitSeconds * 1000));
    std::optional<QString> running;
    for (;;) {
        const Answer answer = ask({InstanceRequest::version}, deadline);
        if (!answer.listened)
            return HandOver::noRunningCopy;
        if (answer.line && *answer.line != QLatin1String(kInstanceBusy)) {
            running = answer.line;
            break;
        }
        if (deadline.remainingTime() < kHandOverRetryMs)
            return HandOver::unreachable;
        // A copy at its client limit frees a place only as its clients finish, which it tells
        // nobody: a pause before the next try, on a main thread that has nothing to serve
        // before the hand-over decides whether this start goes on.
        QThread::msleep(kHandOverRetryMs);
    }
    if (isOlderCopy(*running, ourVersion)) {
        send({InstanceRequest::quit});
        return HandOver::noRunningCopy;
    }
    if (urls.isEmpty())
        send({InstanceRequest::showMain});
    for (const QString& url : urls)
        send({InstanceRequest::openUrl, url});
    return HandOver::handedOver;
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
    // Qt puts its socket in place by renaming it over the path, which would take a running
    // copy's socket from it: the path is taken only when nobody listens there. A socket left by
    // a copy that crashed refuses connections, so it can go; one that answers slowly is a copy's.
    if (QFileInfo::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(kSingleInstanceReplyMs / 4) ||
            probe.error() != QLocalSocket::ConnectionRefusedError)
            return false;
        QLocalServer::removeServer(path);
    }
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
            // Told, so a later start knows a copy runs and tries again.
            socket->write(QByteArray(kInstanceBusy) + '\n');
            socket->flush();
            socket->disconnectFromServer();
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
        if (socket->bytesAvailable() > kLongestInstanceLine)
            socket->abort();
        return;
    }
    // A line longer than the limit comes out in pieces: its first piece is a request cut short
    // (an address without the rest of its code), never acted on.
    const QByteArray line = socket->readLine(kLongestInstanceLine + 1);
    if (!line.endsWith('\n')) {
        socket->abort();
        return;
    }
    const std::optional<InstanceMessage> message = InstanceMessage::decode(line);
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
