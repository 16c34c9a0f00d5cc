#pragma once
// The WebSocket of one cloud session, over Qt WebSockets. It lives on the thread that opened it,
// whose Qt event loop serves its I/O (the session's queue), and reports there. Certificates are
// always checked; a failure's text never holds the address's query (where a credential may be).
// A frame or message from the peer larger than the providers ever send ends the socket unread;
// frames that break the protocol (a reserved opcode, a text that is no UTF-8) end it as an
// answer that could not be read.

#include "services/UrlError.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace quillon {

class CloudSocket
{
public:
    struct Events
    {
        std::function<void()> opened;
        std::function<void(const QString& text)> text;
        // A message no provider sends (a binary one): dropped unread, but told, so that a
        // session that then fails can say the service answered with something unreadable.
        std::function<void()> unreadable;
        // The socket broke, could not open, or the peer closed it. Reported once; nothing
        // follows it.
        std::function<void(const UrlError& error)> ended;
    };

    // Opens at once; refuses any address but wss or ws to this machine (reported through
    // `ended`, on a later turn of the loop).
    CloudSocket(QNetworkRequest request, Events events);
    // On the socket's own thread only (see onOwnThread).
    ~CloudSocket();
    CloudSocket(const CloudSocket&) = delete;
    CloudSocket& operator=(const CloudSocket&) = delete;

    // False when the message could not be handed to the socket.
    bool sendText(const QByteArray& utf8);
    bool sendBinary(const QByteArray& bytes);
    // The pong is ignored.
    void ping();
    // Normal closure (1000), no reason; nothing is reported afterwards.
    void close();
    // The calling thread is the one the socket lives on.
    bool onOwnThread() const;
    // Why the socket ended, as reported through `ended`; none before that, or after close().
    // A send refused after the end names this rather than its own failure.
    const std::optional<UrlError>& endReason() const { return m_endReason; }

private:
    void end(UrlError error);

    std::unique_ptr<QWebSocket> m_socket;
    Events m_events;
    bool m_ended = false;
    bool m_closed = false;
    std::optional<UrlError> m_endReason;
};

} // namespace quillon
