#include "app/SpeechAdapter.h"

#include "services/SessionStore.h"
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

LocalTranscriptPostProcessing::LocalTranscriptPostProcessing(
    std::shared_ptr<StandInPostProcessor> next, WhisperHost& host)
    : m_next(std::move(next))
    , m_host(host)
{
}

Task<TranscriptOutput> LocalTranscriptPostProcessing::transcribe(const ProcessingInput& input)
{
    // The stream and the download report from their own threads; the pill text is the main
    // thread's.
    const auto progress = [setProcessing = input.setProcessing](const QString& text) {
        if (setProcessing)
            mainExecutor().post([setProcessing, text] { setProcessing(text); });
    };
    if (auto live = std::dynamic_pointer_cast<LocalLiveRecogniser>(input.recogniser)) {
        if (std::optional<TranscriptOutput> transcript = co_await live->finish(progress))
            co_return *transcript;
    }
    // No stream ran (the model was missing at the start) or it failed: the stored recording.
    // A missing model fails here at once, without starting a download.
    co_return co_await transcribeFile(sessionVideo(input.sessionFolder), {}, progress, m_host);
}

Task<QString> LocalTranscriptPostProcessing::run(ProcessingInput input)
{
    std::optional<QString> text;
    std::optional<QString> error;
    try {
        const TranscriptOutput transcript = co_await transcribe(input);
        QStringList parts;
        for (const SpeechSegment& segment : transcript.segments)
            parts.append(segment.text.trimmed());
        parts.removeAll(QString());
        text = parts.join(QLatin1Char(' '));
        error = transcript.transcribeError;
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    // Whichever road gave the transcript, an idle application holds no model.
    spawn(mainExecutor(), m_host.unload());
    m_next->text = text;
    m_next->transcribeError = error;
    co_return co_await m_next->run(std::move(input));
}

bool LocalTranscriptPostProcessing::hasShownEvents(const QString& sessionFolder) const
{
    return m_next->hasShownEvents(sessionFolder);
}

} // namespace quillon::app
