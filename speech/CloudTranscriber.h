#pragma once
// One streaming speech-to-text session with an outside real-time speech service, for one
// recording. It fetches a short-lived credential (which picks the provider and the model), opens
// a WebSocket to that provider, streams the audio it is given (skipping silence where it is set
// to), collects the final results, and at the end asks the provider for its final answer and
// gives the transcript, or nothing when the session failed or ran out of time.
//
// Every field below "owned by m_queue" is touched only by work on the session's "quillon.cloudstt"
// queue, whose thread's event loop also serves the socket. The accessors read a copy kept under
// m_publishedLock.

#include "accessibility/ScreenContextRead.h"
#include "core/EventLoopQueue.h"
#include "core/SharedResult.h"
#include "core/Task.h"
#include "speech/CloudAssembly.h"
#include "speech/CloudAudioPath.h"
#include "speech/CloudError.h"
#include "speech/CloudProvider.h"
#include "speech/SpeechCredentials.h"
#include "speech/TranscriptOutput.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace quillon {

class CloudSocket;

class CloudTranscriber : public std::enable_shared_from_this<CloudTranscriber>
{
public:
    // `t0`: the host-clock time that counts as the recording's time zero.
    static std::shared_ptr<CloudTranscriber> create(double t0 = 0);
    ~CloudTranscriber();

    // ---- set by the creator before start() ----
    void setRecordingId(std::optional<QString> recordingId)
    {
        m_recordingId = std::move(recordingId);
    }
    void setScreenContext(std::shared_ptr<const ScreenContextRead> read)
    {
        m_screenContext = std::move(read);
    }
    // What the session's first message waits for: the key-down read's value until key-down +
    // 0.7 s, none without a read.
    static Task<std::optional<ScreenContext::Read>>
    awaitScreenContext(std::shared_ptr<const ScreenContextRead> read);
    // A replay skips silence with the gentler gate, also for Soniox.
    void setReplay(bool replay) { m_isReplay = replay; }
    void setT0(double t0) { m_t0 = t0; }
    double t0() const { return m_t0; }

    // Fetches the credential and opens the socket in the background; once per session.
    void start();
    // 16-bit little-endian mono samples at 16 kHz with their recording time (seconds since
    // t0); any thread, processed in call order.
    void push(QByteArray samples, double time);
    // The same, resuming once the queue has taken the buffer; true when the session has failed
    // by then.
    Task<bool> pushAndCheck(QByteArray samples, double time);

    // Once per session: asks for the final answer and gives the transcript, or none when the
    // session failed or `timeout` seconds passed without the answer. Never from the queue.
    Task<std::optional<TranscriptOutput>> finish(double timeout);
    // Stops the session and closes its socket; nothing is reported afterwards.
    void cancel();

    // ---- accessors, any thread ----
    // The longest recording the credential allows.
    std::optional<int> maxSeconds() const;
    CloudProvider provider() const;
    // "c1" or "c2": the provider as the session's diagnostics name it.
    QString engineTag() const { return providerCode(provider()); }
    ConfidenceCounts confidenceCounts() const;
    // The first failure; none while there is none.
    std::optional<CloudError> failure() const;
    // Seconds of audio that passed the silence gate.
    double sentSeconds() const;
    int screenTermsSent() const;
    std::optional<int> configWaitMs() const;
    // The final Soniox tokens as received, while CloudSessionHooks keeps them.
    JsonArray debugFinal() const;

    // The segments the Soniox final assembly makes of these tokens (a session without audio).
    static std::vector<SpeechSegment> segmentsFromSonioxTokens(const JsonArray& tokens);

private:
    explicit CloudTranscriber(double t0);
    std::weak_ptr<CloudTranscriber> weak() { return weak_from_this(); }
    // Runs `work` on the queue with the session, if it still exists then.
    void onQueue(std::function<void(CloudTranscriber&)> work);

    static Task<void> connect(std::shared_ptr<CloudTranscriber> self);
    void openSocket(const SpeechCredential& credential);
    void handleOpen(int generation);
    static Task<void> configureSoniox(std::weak_ptr<CloudTranscriber> self, int generation,
                                      std::shared_ptr<const ScreenContextRead> read,
                                      double openedAt);
    void sendSonioxConfig(int generation, const std::optional<ScreenContext::Read>& read,
                          double openedAt);
    void handleText(int generation, const QString& text);
    // A reply that could not be read (no JSON object, or a binary message): dropped, counted.
    void noteUnreadable(int generation);
    // The failure as the user is told it: a break-off or time-out after unreadable replies is
    // the service's unreadable answer (UrlError::badServerResponse).
    CloudError named(CloudError error) const;
    void handleElevenLabs(const JsonObject& reply);
    void handleSoniox(const JsonObject& reply);
    void ingest(const QByteArray& samples, double time);
    void flush(bool final);
    void send(const AudioChunk& chunk);
    void sendText(const QByteArray& utf8);
    void scheduleKeepAlive(int generation);
    void keepAlive(int generation);
    void beginFinish(double timeout);
    void finishTimedOut();
    void resumeFinish();
    void fail(CloudError error);
    std::optional<TranscriptOutput> stop();
    void closeSocket();
    void publish();

    EventLoopQueue m_queue{"quillon.cloudstt"};
    std::atomic<double> m_t0;
    // Set before start().
    std::optional<QString> m_recordingId;
    std::shared_ptr<const ScreenContextRead> m_screenContext;
    bool m_isReplay = false;

    // ---- owned by m_queue ----
    std::optional<int> m_maxSeconds;
    std::unique_ptr<CloudSocket> m_socket;
    int m_generation = 0; // the current socket's number; events of older ones are ignored
    int m_unreadableReplies = 0; // replies of the current socket dropped unread
    int m_screenTermsSent = 0;
    std::optional<int> m_configWaitMs;
    bool m_connected = false;
    CloudProvider m_provider = CloudProvider::soniox;
    QString m_modelID;
    bool m_stopped = false;
    CloudAudioPath m_audio;
    bool m_flushScheduled = false;
    JsonArray m_soniox;
    JsonArray m_debugFinal;
    CloudAssembly m_assembly;
    std::optional<CloudError> m_failure;
    bool m_committed = false;
    bool m_gotFinal = false;
    std::shared_ptr<SharedResult<void>> m_finishWait;

    // ---- the accessors' copy ----
    struct Published
    {
        std::optional<int> maxSeconds;
        CloudProvider provider = CloudProvider::soniox;
        ConfidenceCounts counts;
        std::optional<CloudError> failure;
        double sentSeconds = 0;
        int screenTermsSent = 0;
        std::optional<int> configWaitMs;
        JsonArray debugFinal;
    };
    mutable std::mutex m_publishedLock; // guards m_published
    Published m_published;

    // One field of m_published, copied under its lock.
    template<typename Field> Field readPublished(Field Published::*field) const
    {
        std::lock_guard guard(m_publishedLock);
        return m_published.*field;
    }
};

} // namespace quillon
