#include "app/SpeechAdapter.h"

#include "speech/LocalModel.h"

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

SpeechAdapter::SpeechAdapter(WhisperHost& host)
    : m_host(host)
{
}

bool SpeechAdapter::localReady() const
{
    return LocalModel::isReady();
}

std::shared_ptr<LiveRecogniser> SpeechAdapter::startCloud(const QString&)
{
    // Never asked for while cloudAllowed() is false; should it be, the device still serves.
    return startLocal();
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
    spawn(pool(), m_host.prewarmOnce());
}

Task<void> SpeechAdapter::unload()
{
    co_await m_host.unload();
}

} // namespace quillon::app
