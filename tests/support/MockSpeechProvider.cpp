/*
 * Runs a WebSocket server and, for plain ws, a TCP relay in front of it, on a thread owned by the
 * mock. The relay hands the client's bytes both to a FrameSniffer, which records whole messages
 * and control frames, and to the server, whose messages become events for the current script; the
 * script's actions are carried out after their delays. Test threads share the script, the frames
 * and the request data with that thread through m_lock, and m_changed wakes waitFor(). With wss
 * there is no relay, so no frames are recorded.
 */
#include "tests/support/MockSpeechProvider.h"

#include "tests/support/SelfSignedCertificate.h"

#include <QFile>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

#include <stdexcept>

namespace quillon::testing {

namespace {

// Reads the frames of the client's side of one connection as they pass through the relay.
class FrameSniffer
{
public:
    explicit FrameSniffer(std::function<void(MockSpeechProvider::Frame)> record)
        : m_record(std::move(record))
    {
    }

    // TCP may split or join frames anywhere, so the bytes are gathered here and every complete
    // frame is taken out; a partial one waits for the next call.
    void feed(const QByteArray& bytes)
    {
        m_buffer.append(bytes);
        if (!m_handshakeDone) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // The HTTP upgrade request ends at the blank line. Bytes after it in the same chunk
            // are already frames and must stay in the buffer.
            m_buffer.remove(0, end + 4);
            m_handshakeDone = true;
        }
        while (readFrame()) {
        }
    }

private:
    // Takes one whole frame off the front of the buffer, or returns false and leaves the buffer
    // untouched until more bytes come.
    bool readFrame()
    {
        const auto* data = reinterpret_cast<const uchar*>(m_buffer.constData());
        if (m_buffer.size() < 2)
            return false;
        const bool fin = data[0] & 0x80;
        const int opcode = data[0] & 0x0F;
        const bool masked = data[1] & 0x80;
        // Lengths up to 125 stand in these seven bits; 126 and 127 announce a 16-bit or 64-bit
        // big-endian length instead. A masked frame of 300 bytes has 126 here, then 0x012C, then
        // the mask at offset 4 and the payload at 8: 308 bytes in all.
        qsizetype length = data[1] & 0x7F;
        qsizetype at = 2;
        if (length == 126) {
            if (m_buffer.size() < 4)
                return false;
            length = qFromBigEndian<quint16>(data + 2);
            at = 4;
        } else if (length == 127) {
            if (m_buffer.size() < 10)
                return false;
            length = qsizetype(qFromBigEndian<quint64>(data + 2));
            at = 10;
        }
        const qsizetype maskAt = at;
        if (masked)
            at += 4;
        if (m_buffer.size() < at + length)
            return false;
        QByteArray payload = m_buffer.mid(at, length);
        if (masked) {
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload[i] ^ data[maskAt + i % 4]);
        }
        // Only now may the buffer change: data points into it, and the unmasking above still read
        // the mask through it.
        m_buffer.remove(0, at + length);
        using Kind = MockSpeechProvider::Frame::Kind;
        if (opcode == 0x9) {
            m_record({Kind::ping, payload, 0});
        } else if (opcode == 0x8) {
            // A close payload starts with a big-endian code, the reason after it: 0x03 0xE8 is
            // 1000. An empty payload is recorded with code 0.
            const int code =
                payload.size() >= 2
                    ? qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(payload.constData()))
                    : 0;
            m_record({Kind::close, payload.mid(2), code});
        } else if (opcode == 0x1 || opcode == 0x2 || opcode == 0x0) {
            // A continuation (0x0) keeps the kind of the message's first frame. Text "ab" without
            // fin, then a continuation "cd" with fin, is recorded as one text frame "abcd". A ping
            // between the two is recorded on its own and leaves m_message alone. Other opcodes,
            // pong among them, are consumed unrecorded.
            if (opcode != 0x0)
                m_messageKind = opcode == 0x1 ? Kind::text : Kind::binary;
            m_message.append(payload);
            if (fin) {
                m_record({m_messageKind, m_message, 0});
                m_message.clear();
            }
        }
        return true;
    }

    std::function<void(MockSpeechProvider::Frame)> m_record;
    QByteArray m_buffer;
    bool m_handshakeDone = false;
    QByteArray m_message;
    MockSpeechProvider::Frame::Kind m_messageKind = MockSpeechProvider::Frame::Kind::text;
};

} // namespace

// Everything that lives on the mock's thread.
struct MockSpeechProvider::Server
{
    MockSpeechProvider& owner;
    QWebSocketServer sockets;
    QTcpServer relay;
    // Held by pointer, so the raw pointers that pass() captures stay valid when the vector grows.
    std::vector<std::unique_ptr<FrameSniffer>> sniffers;
    // The relayed client connection opened last, for raw bytes.
    QPointer<QTcpSocket> lastClient;
    // A running total over all connections, touched only on the mock's thread and so used without
    // a lock.
    qint64 audioBytes = 0;

    // Must run on the mock's thread: the sockets made here deliver their events on the thread they
    // belong to. Throws when the certificate cannot be read or a port cannot be opened.
    Server(MockSpeechProvider& owner, Scheme scheme)
        : owner(owner)
        , sockets(QStringLiteral("mock"), scheme == Scheme::ws ? QWebSocketServer::NonSecureMode
                                                               : QWebSocketServer::SecureMode)
    {
        if (scheme == Scheme::wssSelfSigned) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            QFile certificate(QString::fromStdString(owner.m_certificate->certificatePath()));
            QFile key(QString::fromStdString(owner.m_certificate->keyPath()));
            if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
                throw std::runtime_error("no certificate for the mock");
            tls.setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
            tls.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
            sockets.setSslConfiguration(tls);
        }
        QObject::connect(&sockets, &QWebSocketServer::newConnection, &sockets, [this] {
            while (QWebSocket* socket = sockets.nextPendingConnection())
                accept(socket);
        });
        if (!sockets.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("the mock speech server cannot listen");
        // The sniffer reads frames in the clear, which TLS would hide, so only plain ws gets the
        // relay.
        if (scheme == Scheme::ws) {
            QObject::connect(&relay, &QTcpServer::newConnection, &relay, [this] {
                while (QTcpSocket* client = relay.nextPendingConnection())
                    pass(client);
            });
            if (!relay.listen(QHostAddress::LocalHost, 0))
                throw std::runtime_error("the mock speech relay cannot listen");
        }
    }

    // Clients are sent to the relay whenever there is one, else straight to the WebSocket server.
    quint16 port() const { return relay.isListening() ? relay.serverPort() : sockets.serverPort(); }

    // One client connection relayed to the WebSocket server, its frames recorded on the way.
    void pass(QTcpSocket* client)
    {
        lastClient = client;
        // A child of the client socket, so deleting the client deletes this end too.
        auto* upstream = new QTcpSocket(client);
        // A provider without network delay: nothing waits for acknowledgements.
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* sniffer = sniffers
                            .emplace_back(std::make_unique<FrameSniffer>(
                                [this](Frame frame) { owner.record(std::move(frame)); }))
                            .get();
        // Holds what the client sends before the upstream connection stands. It is written out on
        // connecting, ahead of later bytes, so the server gets the stream in order.
        auto held = std::make_shared<QByteArray>();
        QObject::connect(client, &QTcpSocket::readyRead, client, [client, upstream, sniffer, held] {
            const QByteArray bytes = client->readAll();
            sniffer->feed(bytes);
            if (upstream->state() == QAbstractSocket::ConnectedState)
                upstream->write(bytes);
            else
                held->append(bytes);
        });
        QObject::connect(upstream, &QTcpSocket::connected, client, [upstream, held] {
            upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            upstream->write(*held);
            held->clear();
        });
        QObject::connect(upstream, &QTcpSocket::readyRead, client,
                         [client, upstream] { client->write(upstream->readAll()); });
        // Pushes out what is still buffered for the client before cutting it off; abort() alone
        // would discard those bytes.
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] {
            client->flush();
            client->abort();
        });
        QObject::connect(client, &QTcpSocket::disconnected, client, [client, upstream] {
            upstream->disconnectFromHost();
            client->deleteLater();
        });
        upstream->connectToHost(QHostAddress::LocalHost, sockets.serverPort());
    }

    void accept(QWebSocket* socket)
    {
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        // Noted before any script runs, so a script already finds this connection's address and
        // header.
        owner.noteRequest(socket->requestUrl(), socket->request().rawHeader("Authorization"));
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [this, socket](const QString& text) {
                             const QByteArray utf8 = text.toUtf8();
                             // Text that is no JSON object adds no audio but still reaches the
                             // script. A chunk of "AAAA" adds 3 bytes, and the event's total
                             // already includes it.
                             const Result<JsonValue> parsed = parseJson(utf8);
                             if (parsed && parsed->isObject()) {
                                 const QString audio =
                                     (*parsed)[QStringLiteral("audio_base_64")].toString();
                                 audioBytes += QByteArray::fromBase64(audio.toLatin1()).size();
                             }
                             react(socket, {Event::Kind::text, utf8, audioBytes});
                         });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                         [this, socket](const QByteArray& bytes) {
                             audioBytes += bytes.size();
                             react(socket, {Event::Kind::binary, bytes, audioBytes});
                         });
        // Raised last, once the message handlers are connected.
        react(socket, {Event::Kind::opened, {}, audioBytes});
    }

    void react(QWebSocket* socket, const Event& event)
    {
        // The script is copied under the lock and run without it, so it may itself call
        // setScript() or frames(), which take the same lock.
        Script script;
        {
            std::lock_guard guard(owner.m_lock);
            script = owner.m_script;
        }
        if (!script)
            return;
        for (const Action& action : script(event)) {
            // Each delay counts from the event, not from the action before: 0.1 and 0.3 fire after
            // 100 ms and 300 ms. The socket is the timer's context, so nothing fires once it is
            // deleted. An action does one thing, the first that applies of drop, text, binary and
            // raw bytes.
            QTimer::singleShot(int(action.delaySeconds * 1000), socket, [this, socket, action] {
                if (action.drop)
                    socket->abort();
                else if (!action.text.isEmpty())
                    socket->sendTextMessage(QString::fromUtf8(action.text));
                else if (!action.binary.isEmpty())
                    socket->sendBinaryMessage(action.binary);
                else if (!action.rawBytes.isEmpty() && lastClient)
                    lastClient->write(action.rawBytes);
            });
        }
    }
};

JsonObject MockSpeechProvider::Frame::object() const
{
    if (kind != Kind::text)
        return {};
    const Result<JsonValue> parsed = parseJson(data);
    return parsed && parsed->isObject() ? parsed->toObject() : JsonObject();
}

MockSpeechProvider::MockSpeechProvider(Flavour flavour, Scheme scheme)
    : m_flavour(flavour)
    , m_thread(std::make_unique<QThread>())
{
    // Made first, since Server's constructor reads the certificate and key files.
    if (scheme == Scheme::wssSelfSigned)
        m_certificate = std::make_unique<SelfSignedCertificate>();
    m_thread->start();
    // An object living on the mock's thread, there only so that invokeMethod() runs its lambda on
    // that thread.
    QObject anchor;
    anchor.moveToThread(m_thread.get());
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        &anchor,
        [this, scheme, &error] {
            try {
                m_server = new Server(*this, scheme);
            } catch (...) {
                // An exception must not pass through Qt's event loop, so it is carried over to the
                // constructing thread. The blocking call keeps error alive meanwhile.
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    // An object can be moved only from the thread it lives on, so the anchor is released there
    // before it is destroyed here.
    QMetaObject::invokeMethod(
        &anchor, [&anchor] { anchor.moveToThread(nullptr); }, Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
    m_address = QUrl(QStringLiteral("%1://127.0.0.1:%2")
                         .arg(scheme == Scheme::ws ? QStringLiteral("ws") : QStringLiteral("wss"))
                         .arg(m_server->port()));
    // Until a test sets a script, ElevenLabs answers a commit with an empty word list and Soniox
    // answers a finalize with "<fin>" alone.
    m_script = speaking(flavour, {});
}

MockSpeechProvider::~MockSpeechProvider()
{
    QObject anchor;
    anchor.moveToThread(m_thread.get());
    QMetaObject::invokeMethod(
        &anchor,
        [this, &anchor] {
            // Deleted on its own thread, where its sockets and timers live, while the event loop
            // still runs and the owner's lock and frames still exist.
            delete m_server;
            anchor.moveToThread(nullptr);
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    // The QThread must have finished before its object is destroyed with the members.
    m_thread->wait();
}

QUrl MockSpeechProvider::address() const
{
    return m_address;
}

// Takes effect from the next event; actions already scheduled by the old script still run.
void MockSpeechProvider::setScript(Script script)
{
    std::lock_guard guard(m_lock);
    m_script = std::move(script);
}

MockSpeechProvider::Script MockSpeechProvider::speaking(Flavour flavour, JsonArray words,
                                                        std::optional<QString> language)
{
    if (flavour == Flavour::elevenlabs) {
        return [words, language](const Event& event) -> std::vector<Action> {
            if (event.kind == Event::Kind::opened)
                return {{.text = R"({"message_type":"session_started","session_id":"mock"})"}};
            // Event data is wrapped as a text frame to reuse its parsing; data that is no JSON
            // object gives an empty object, so no commit is found and nothing is answered.
            const JsonObject message = Frame{Frame::Kind::text, event.data, 0}.object();
            if (event.kind != Event::Kind::text || !message.value("commit").toBool())
                return {};
            JsonObject reply{{"message_type", "committed_transcript_with_timestamps"},
                             {"words", words}};
            if (language)
                reply.insert(QStringLiteral("language_code"), *language);
            return {{.text = writeJson(reply)}};
        };
    }
    return [words](const Event& event) -> std::vector<Action> {
        const JsonObject message = Frame{Frame::Kind::text, event.data, 0}.object();
        if (event.kind != Event::Kind::text || message.value("type").toString() != u"finalize")
            return {};
        // A fresh copy for each finalize, so "<fin>" is not added twice: two tokens give a reply
        // of three every time.
        JsonArray tokens = words;
        tokens.emplace_back(JsonObject{{"text", "<fin>"}, {"is_final", true}});
        return {{.text = writeJson(JsonObject{{"tokens", tokens}})}};
    };
}

void MockSpeechProvider::record(Frame frame)
{
    {
        std::lock_guard guard(m_lock);
        m_frames.push_back(std::move(frame));
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    m_changed.notify_all();
}

void MockSpeechProvider::noteRequest(QUrl url, QByteArray authorization)
{
    {
        std::lock_guard guard(m_lock);
        m_requestUrl = std::move(url);
        // A connection without the header keeps the value of an earlier one, while the address is
        // replaced each time.
        if (!authorization.isEmpty())
            m_authorization = std::move(authorization);
        ++m_connections;
    }
    m_changed.notify_all();
}

// Returns a copy, which later frames do not change.
std::vector<MockSpeechProvider::Frame> MockSpeechProvider::frames() const
{
    std::lock_guard guard(m_lock);
    return m_frames;
}

std::optional<QUrl> MockSpeechProvider::requestUrl() const
{
    std::lock_guard guard(m_lock);
    return m_requestUrl;
}

std::optional<QByteArray> MockSpeechProvider::authorization() const
{
    std::lock_guard guard(m_lock);
    return m_authorization;
}

// Counts connections accepted by the WebSocket server, so a TCP connection that never finishes its
// handshake is not among them.
int MockSpeechProvider::connections() const
{
    std::lock_guard guard(m_lock);
    return m_connections;
}

// The predicate runs with m_lock held, so it must not call frames() or another locking method,
// which would deadlock. It is checked before any waiting and again on each new frame or
// connection; at the time limit its last result is returned.
bool MockSpeechProvider::waitFor(const std::function<bool(const std::vector<Frame>&)>& done,
                                 double seconds) const
{
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::duration<double>(seconds),
                              [&] { return done(m_frames); });
}

} // namespace quillon::testing
