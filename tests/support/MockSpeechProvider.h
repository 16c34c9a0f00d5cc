#pragma once
// A mock of one real-time speech service on loopback: a Qt WebSocket server on 127.0.0.1 that
// speaks the Soniox or the ElevenLabs reply shapes, scripted per test (what to answer to which
// message, after what delay, or to drop the socket). A sniffing relay in front of the server
// records every frame the client sends, exactly as sent: text, binary, ping and close frames.
//
// The server and the relay run on a thread of their own; the recorded frames and the request
// are read under a lock from any thread.

#include "core/Json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

namespace quillon::testing {

class SelfSignedCertificate;

class MockSpeechProvider
{
public:
    enum class Flavour { soniox, elevenlabs };
    // Plain ws through the recording relay, or wss with a certificate no client trusts.
    enum class Scheme { ws, wssSelfSigned };

    // One frame the client sent.
    struct Frame
    {
        enum class Kind { text, binary, ping, close };
        Kind kind = Kind::text;
        QByteArray data;
        int closeCode = 0; // close frames
        // The frame's text as a JSON object; empty for anything else.
        JsonObject object() const;
    };

    // What the server saw arrive: the socket opened, or a message.
    struct Event
    {
        enum class Kind { opened, text, binary };
        Kind kind = Kind::opened;
        QByteArray data;
        qint64 audioBytes = 0; // audio received so far (binary bytes, or decoded ElevenLabs chunks)
    };
    struct Action
    {
        QByteArray text; // sent unless empty
        QByteArray binary; // sent as a binary message unless empty
        // Written to the client as they are, past the WebSocket server: a frame no server
        // library would make (a reserved opcode).
        QByteArray rawBytes;
        double delaySeconds = 0;
        bool drop = false; // cut the connection off instead (no close frame)
    };
    using Script = std::function<std::vector<Action>(const Event&)>;

    explicit MockSpeechProvider(Flavour flavour, Scheme scheme = Scheme::ws);
    ~MockSpeechProvider();
    MockSpeechProvider(const MockSpeechProvider&) = delete;
    MockSpeechProvider& operator=(const MockSpeechProvider&) = delete;

    // "ws://127.0.0.1:<port>" (or wss).
    QUrl address() const;
    void setScript(Script script);

    // The provider speaking: ElevenLabs starts the session on opening and answers its commit
    // with these words; Soniox answers its finalize with these final tokens and "<fin>".
    static Script speaking(Flavour flavour, JsonArray wordsOrTokens,
                           std::optional<QString> language = std::nullopt);

    std::vector<Frame> frames() const;
    // The address the client asked for (path and query) and its Authorization header.
    std::optional<QUrl> requestUrl() const;
    std::optional<QByteArray> authorization() const;
    int connections() const;
    // Waits in real time (at most `seconds`) until the predicate holds for the frames.
    bool waitFor(const std::function<bool(const std::vector<Frame>&)>& done, double seconds) const;

private:
    struct Server;
    void record(Frame frame);
    void noteRequest(QUrl url, QByteArray authorization);

    Flavour m_flavour;
    std::unique_ptr<SelfSignedCertificate> m_certificate;
    std::unique_ptr<QThread> m_thread;
    Server* m_server = nullptr; // lives on m_thread
    QUrl m_address;

    mutable std::mutex m_lock; // guards everything below
    mutable std::condition_variable m_changed;
    Script m_script;
    std::vector<Frame> m_frames;
    std::optional<QUrl> m_requestUrl;
    std::optional<QByteArray> m_authorization;
    int m_connections = 0;
};

} // namespace quillon::testing
