#pragma once
// The speech port over the on-device recognisers of speech/. The cloud session is not built yet,
// so every dictation takes the on-device path, as it does when the cloud may not be used: the
// port never reports the cloud as allowed.

#include "app/ControllerPorts.h"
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
    std::optional<int> maxSeconds() const override { return std::nullopt; }

    // None when no audio came or a segment failed.
    Task<std::optional<TranscriptOutput>> finish(TranscriptionProgress progress);

private:
    std::shared_ptr<LocalStreamTranscriber> m_stream;
};

class SpeechAdapter : public SpeechPort
{
public:
    explicit SpeechAdapter(WhisperHost& host = WhisperHost::shared());

    // No cloud session is built: the on-device path serves every mode.
    bool cloudAllowed() const override { return false; }
    bool localReady() const override;
    std::shared_ptr<LiveRecogniser> startCloud(const QString& recordingId) override;
    std::shared_ptr<LiveRecogniser> startLocal() override;
    void warmUp() override;
    void prewarmOnce() override;
    Task<void> unload() override;

private:
    WhisperHost& m_host;
};

} // namespace quillon::app
