/*
 * Hands one finished recording to the session pipeline and brings its result back on the main
 * executor. The recogniser that ran during the recording is wrapped according to its actual type,
 * so the pipeline can finish or cancel it without knowing the live classes. Each wrapper shares
 * ownership of its recogniser, which therefore lasts as long as the pipeline holds the wrapper.
 * Progress texts are posted to the main executor, while the report of an unsaved session is passed
 * on directly, on the thread the pipeline calls from.
 */
#include "app/PostProcessingAdapter.h"

#include "app/SpeechAdapter.h"
#include "services/L.h"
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

// The dictation's cloud session as the pipeline finishes and reads it.
class LiveCloudSession : public PostProcessor::CloudSession
{
public:
    explicit LiveCloudSession(std::shared_ptr<CloudLiveRecogniser> recogniser)
        : m_recogniser(std::move(recogniser))
    {
    }
    QString provider() const override { return providerName(session().provider()); }
    QString transcriberTag() const override
    {
        return QStringLiteral("cloud-") + session().engineTag();
    }
    ConfidenceCounts confidenceCounts() const override
    {
        const quillon::ConfidenceCounts counts = session().confidenceCounts();
        return {counts.tokens, counts.withConfidence, counts.unsureChars};
    }
    std::optional<CloudError> failure() const override { return session().failure(); }
    std::int64_t screenTermsSent() const override { return session().screenTermsSent(); }
    std::optional<std::int64_t> configWaitMs() const override { return session().configWaitMs(); }
    Task<std::optional<TranscriptOutput>> finish(double timeout) override
    {
        co_return co_await m_recogniser->finish(timeout);
    }
    void cancel() override { m_recogniser->cancel(); }

private:
    // Looked up anew for each question, so counts and failure are those at the moment of the call,
    // not at the hand-over.
    const CloudTranscriber& session() const { return m_recogniser->session(); }
    std::shared_ptr<CloudLiveRecogniser> m_recogniser;
};

} // namespace

Task<Result<QString>> PostProcessingAdapter::run(ProcessingInput input)
{
    PostProcessor::RunInput pipeline;
    pipeline.sessionFolder = input.sessionFolder;
    pipeline.events = std::move(input.events);
    pipeline.meta = input.meta;
    // The cast yields null for a recogniser of the other kind and for none at all; with none, both
    // slots stay empty.
    if (auto local = std::dynamic_pointer_cast<LocalLiveRecogniser>(input.recogniser))
        pipeline.localStream = std::make_shared<LiveLocalStream>(std::move(local));
    if (auto cloud = std::dynamic_pointer_cast<CloudLiveRecogniser>(input.recogniser))
        pipeline.cloud = std::make_shared<LiveCloudSession>(std::move(cloud));
    if (input.liveShots)
        pipeline.liveShots = input.liveShots->liveShots();
    pipeline.toneCategory = input.toneCategory;
    pipeline.file = input.fileNotSaved ? RecordingFile::notSaved : RecordingFile::saved;
    pipeline.services = m_services;
    // The pipeline waits for the key-down read (until shortly after key-down, long past for most
    // recordings), keeps it as ".screen-context.json" and notes it in the diagnostics.
    if (input.keyDownContext)
        pipeline.keyDownContext = input.keyDownContext->read();
    // The callback and the text are copied into the posted call, which may run after the pipeline
    // has moved on.
    pipeline.progress = [setProcessing = input.setProcessing](const QString& text) {
        if (setProcessing)
            mainExecutor().post([setProcessing, text] { setProcessing(text); });
    };

    if (input.onUnsaved)
        pipeline.onUnsaved = [told = std::move(input.onUnsaved)](
                                 PostProcessor::UnsavedSession unsaved) {
            // The transcript is reduced to whether it has segments: an empty list gives heard =
            // false, whatever the text says.
            told({.text = std::move(unsaved.text),
                  .heard = !unsaved.transcript.segments.empty(),
                  .transcribeError = unsaved.transcript.transcribeError});
        };

    co_await on(pool());
    // Starts as the cancelled result, so the handler below has nothing to assign. The handler
    // could not switch executors itself: C++ allows no co_await inside a catch block, hence the
    // switch after it.
    Result<QString> session = Error{ErrorKind::Cancelled, L("status.cancelled")};
    try {
        Task<Result<QString>> processing = PostProcessor::run(std::move(pipeline));
        session = co_await std::move(processing);
    } catch (const Cancelled&) {
        // A stopped pipeline still ends its dictation, on the main executor like every other end.
    }
    co_await on(mainExecutor());
    co_return session;
}

bool PostProcessingAdapter::hasShownEvents(const QString& sessionFolder) const
{
    return SessionProbes::hasShownEvents(sessionFolder);
}

} // namespace quillon::app
