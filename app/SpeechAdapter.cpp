/*
 * Binds the controller's speech port to one on-device host and to the cloud transcriber. Each
 * start call makes a fresh recogniser around its own stream or session and hands it to the caller;
 * the adapter keeps none of them.
 */
#include "app/SpeechAdapter.h"

#include "speech/LocalModel.h"
#include "speech/SpeechCredentials.h"

namespace quillon::app {

LocalLiveRecogniser::LocalLiveRecogniser(WhisperHost& host)
    // The controller sets the real origin once the recorder has started.
    : m_stream(LocalStreamTranscriber::create(0, host))
{
}

Task<std::optional<TranscriptOutput>> LocalLiveRecogniser::finish(TranscriptionProgress progress)
{
    co_return co_await m_stream->finish(std::move(progress));
}

CloudLiveRecogniser::CloudLiveRecogniser(
    const QString& recordingId, std::shared_ptr<const quillon::ScreenContextRead> screenContext)
    // The controller sets the real origin once the recorder has started.
    : m_session(CloudTranscriber::create(0))
{
    // The id and the screen read are set before start(), because that call begins the session at
    // once.
    m_session->setRecordingId(recordingId);
    m_session->setScreenContext(std::move(screenContext));
    m_session->start();
}

SpeechAdapter::SpeechAdapter(WhisperHost& host)
    : m_host(host)
{
}

bool SpeechAdapter::cloudAllowed() const
{
    return quillon::cloudAllowed();
}

bool SpeechAdapter::localReady() const
{
    return LocalModel::isReady();
}

std::shared_ptr<LiveRecogniser>
SpeechAdapter::startCloud(const QString& recordingId,
                          std::shared_ptr<ScreenContextRead> keyDownContext)
{
    // Without a key-down read the session is given a null context, and the dictation still starts.
    return std::make_shared<CloudLiveRecogniser>(recordingId,
                                                 keyDownContext ? keyDownContext->read() : nullptr);
}

std::shared_ptr<LiveRecogniser> SpeechAdapter::startLocal()
{
    return std::make_shared<LocalLiveRecogniser>(m_host);
}

void SpeechAdapter::warmUp()
{
    m_host.warmUp();
}

void SpeechAdapter::prewarmOnce()
{
    // The task is handed to the pool and nothing here waits for its end.
    spawn(pool(), m_host.prewarmOnce());
}

Task<void> SpeechAdapter::unload()
{
    co_await m_host.unload();
}

} // namespace quillon::app
