#include "speech/CloudSocket.h"

#include "services/UrlError.h"
#include "speech/CloudFailure.h"
#include "speech/CloudMessages.h"

#include <QThread>
#include <QTimer>
#include <QWebSocket>

namespace quillon {

namespace {

// The providers' replies are JSON texts of a few kilobytes; anything far past that is refused
// before it is read into memory.
constexpr quint64 kMaxIncomingBytes = 4 * 1024 * 1024;

int urlErrorCode(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return UrlError::cannotConnectToHost;
    case QAbstractSocket::RemoteHostClosedError:
        return UrlError::networkConnectionLost;
    case QAbstractSocket::HostNotFoundError:
        return UrlError::cannotFindHost;
    case QAbstractSocket::SocketTimeoutError:
        return UrlError::timedOut;
    case QAbstractSocket::SslHandshakeFailedError:
        return UrlError::serverCertificateUntrusted;
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return UrlError::secureConnectionFailed;
    case QAbstractSocket::NetworkError:
        return UrlError::networkConnectionLost;
    default:
        return UrlError::unknown;
    }
}

// The closes Qt makes of frames it cannot read: a reserved opcode or a broken frame, a kind of
// data it does not take, a text that is not UTF-8.
bool isUnreadableFrameClose(QWebSocketProtocol::CloseCode code)
{
    return code == QWebSocketProtocol::CloseCodeProtocolError ||
           code == QWebSocketProtocol::CloseCodeDatatypeNotSupported ||
           code == QWebSocketProtocol::CloseCodeWrongDatatype;
}

} // namespace

CloudSocket::CloudSocket(QNetworkRequest request, Events events)
    : m_socket(std::make_unique<QWebSocket>())
    , m_events(std::move(events))
{
    QWebSocket* socket = m_socket.get();
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingBytes);
    QObject::connect(socket, &QWebSocket::connected, socket, [this] {
        if (!m_ended && m_events.opened)
            m_events.opened();
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                     [this](const QString& message) {
                         if (!m_ended && m_events.text)
                             m_events.text(message);
                     });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [this] {
        if (!m_ended && m_events.unreadable)
            m_events.unreadable();
    });
    QObject::connect(
        socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
        [this, socket](QAbstractSocket::SocketError error) {
            end(UrlError(urlErrorCode(error), withoutQueryStrings(socket->errorString())));
        });
    // Qt refuses an oversized frame or message by closing the socket itself, before its close
    // handshake ends: the session learns of it at once, not from a later failed send.
    QObject::connect(socket, &QWebSocket::aboutToClose, socket, [this, socket] {
        if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            end(UrlError(UrlError::dataLengthExceedsMaximum,
                         QStringLiteral("the provider sent more than %1 bytes at once")
                             .arg(kMaxIncomingBytes)));
        else if (isUnreadableFrameClose(socket->closeCode()))
            end(UrlError(UrlError::badServerResponse,
                         QStringLiteral("the provider's frames could not be read (%1) %2")
                             .arg(int(socket->closeCode()))
                             .arg(withoutQueryStrings(socket->closeReason()))));
    });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
        end(UrlError(UrlError::networkConnectionLost,
                     QStringLiteral("the socket closed (%1) %2")
                         .arg(int(socket->closeCode()))
                         .arg(withoutQueryStrings(socket->closeReason()))));
    });
    if (!isPermittedSocketAddress(request.url())) {
        const QString host = request.url().host();
        QTimer::singleShot(0, socket, [this, host] {
            end(UrlError(UrlError::appTransportSecurityRequiresSecureConnection,
                         QStringLiteral("plain ws to %1 refused: wss only").arg(host)));
        });
        return;
    }
    socket->open(request);
}

CloudSocket::~CloudSocket()
{
    m_ended = true;
    m_socket->disconnect();
    // A closed socket has its close frame written already; anything else is cut off.
    if (!m_closed)
        m_socket->abort();
    // The destruction may come from inside one of the socket's own signals.
    m_socket.release()->deleteLater();
}

bool CloudSocket::onOwnThread() const
{
    return QThread::currentThread() == m_socket->thread();
}

void CloudSocket::end(UrlError error)
{
    if (m_ended)
        return;
    m_ended = true;
    m_endReason = error;
    if (m_events.ended)
        m_events.ended(std::move(error));
}

bool CloudSocket::sendText(const QByteArray& utf8)
{
    return !m_ended && m_socket->isValid() &&
           m_socket->sendTextMessage(QString::fromUtf8(utf8)) > 0;
}

bool CloudSocket::sendBinary(const QByteArray& bytes)
{
    return !m_ended && m_socket->isValid() && m_socket->sendBinaryMessage(bytes) > 0;
}

void CloudSocket::ping()
{
    if (!m_ended && m_socket->isValid())
        m_socket->ping();
}

void CloudSocket::close()
{
    if (m_ended)
        return;
    m_ended = true;
    m_closed = true;
    m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    m_socket->flush();
}

} // namespace quillon
