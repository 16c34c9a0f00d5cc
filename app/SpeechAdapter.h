#pragma once
// The speech port over the recognisers of speech/: the cloud session while the cloud may be used
// (cloud mode, the account's gate open), the on-device stream otherwise.

#include "app/ControllerPorts.h"
#include "speech/CloudTranscriber.h"
#include "speech/FileTranscription.h"
#include "speech/LocalStreamTranscriber.h"
#include "speech/TranscriptOutput.h"

#include <memory>

namespace quillon::app {

// One dictation's on-device stream: the recorder's audio goes in while the user speaks, and
// post-processing finishes it for the transcript.
class LocalLiveRecogniser : public LiveRecogniser
{
public:
    explicit LocalLiveRecogniser(WhisperHost& host);

    bool isCloud() const override { return false; }
    void setT0(double t0) override { m_stream->setT0(t0); }
    void push(const QByteArray& samples, double time) override { m_stream->pushPCM(samples, time); }
    void cancel() override { m_stream->cancel(); }
    void endOfAudio() override { m_stream->endOfAudio(); }
    std::optional<int> maxSeconds() const override { return std::nullopt; }

    // None when no audio came or a segment failed.
    Task<std::optional<TranscriptOutput>> finish(TranscriptionProgress progress);

private:
    std::shared_ptr<LocalStreamTranscriber> m_stream;
};

// One dictation's cloud session: the recorder's audio streams to the provider while the user
// speaks, and post-processing finishes it for the transcript.
class CloudLiveRecogniser : public LiveRecogniser
{
public:
    // Starts the session (credential, socket) at once; its first message waits for the screen
    // read when there is one.
    CloudLiveRecogniser(const QString& recordingId,
                        std::shared_ptr<const quillon::ScreenContextRead> screenContext);

    bool isCloud() const override { return true; }
    void setT0(double t0) override { m_session->setT0(t0); }
    void push(const QByteArray& samples, double time) override { m_session->push(samples, time); }
    void cancel() override { m_session->cancel(); }
    std::optional<int> maxSeconds() const override { return m_session->maxSeconds(); }

    // The live transcript; none when the session failed or ran out of time (session().failure()
    // says which).
    Task<std::optional<TranscriptOutput>> finish(double timeout)
    {
        return m_session->finish(timeout);
    }
    const CloudTranscriber& session() const { return *m_session; }

private:
    std::shared_ptr<CloudTranscriber> m_session;
};

class SpeechAdapter : public SpeechPort
{
public:
    explicit SpeechAdapter(WhisperHost& host = WhisperHost::shared());

    bool cloudAllowed() const override;
    bool localReady() const override;
    std::shared_ptr<LiveRecogniser>
    startCloud(const QString& recordingId,
               std::shared_ptr<ScreenContextRead> keyDownContext) override;
    std::shared_ptr<LiveRecogniser> startLocal() override;
    void warmUp() override;
    void prewarmOnce() override;
    Task<void> unload() override;

private:
    WhisperHost& m_host;
};

} // namespace quillon::app
