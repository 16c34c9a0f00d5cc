#include "app/PostProcessingAdapter.h"

#include "app/SpeechAdapter.h"
#include "session/PostProcessorRun.h"

namespace quillon::app {

namespace {

// The dictation's on-device stream as the pipeline finishes it.
class LiveLocalStream : public PostProcessor::LocalStream
{
public:
    explicit LiveLocalStream(std::shared_ptr<LocalLiveRecogniser> recogniser)
        : m_recogniser(std::move(recogniser))
    {
    }
    Task<std::optional<TranscriptOutput>> finish(TranscriptionProgress progress) override
    {
        co_return co_await m_recogniser->finish(std::move(progress));
    }
    void cancel() override { m_recogniser->cancel(); }

private:
    std::shared_ptr<LocalLiveRecogniser> m_recogniser;
};

} // namespace

Task<QString> PostProcessingAdapter::run(ProcessingInput input)
{
    PostProcessor::RunInput pipeline;
    pipeline.sessionFolder = input.sessionFolder;
    pipeline.events = std::move(input.events);
    pipeline.meta = input.meta;
    if (auto local = std::dynamic_pointer_cast<LocalLiveRecogniser>(input.recogniser))
        pipeline.localStream = std::make_shared<LiveLocalStream>(std::move(local));
    if (input.liveShots)
        pipeline.liveShots = input.liveShots->liveShots();
    pipeline.toneCategory = input.toneCategory;
    pipeline.progress = [setProcessing = input.setProcessing](const QString& text) {
        if (setProcessing)
            mainExecutor().post([setProcessing, text] { setProcessing(text); });
    };

    co_await on(pool());
    // The key-down read stores itself as the session's ".screen-context.json" (waiting at most
    // until shortly after key-down, long past for most recordings); the pipeline reads it there.
    if (input.keyDownContext)
        input.keyDownContext->writeTo(input.sessionFolder);
    std::optional<QString> session;
    std::exception_ptr failure;
    try {
        session = co_await PostProcessor::run(std::move(pipeline));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await on(mainExecutor());
    if (failure)
        std::rethrow_exception(failure);
    co_return *session;
}

bool PostProcessingAdapter::hasShownEvents(const QString& sessionFolder) const
{
    return SessionProbes::hasShownEvents(sessionFolder);
}

} // namespace quillon::app
