#pragma once
// The post-processing pipeline run with its services answering at once: the local stream gives a
// fixed transcript, the polish returns it unchanged. What is left is the pipeline's own cost.

#include "core/ProcessExit.h"
#include "core/SharedResult.h"
#include "session/PostProcessorRun.h"

#include <chrono>
#include <cstdio>

namespace quillon::bench {

// Far beyond any run's time: a run still going then has hung, and the benchmark ends failed.
inline constexpr double kRunLimitSeconds = 600;

class InstantStream : public PostProcessor::LocalStream
{
public:
    explicit InstantStream(TranscriptOutput transcript)
        : m_transcript(std::move(transcript))
    {
    }
    Task<std::optional<TranscriptOutput>> finish(TranscriptionProgress) override
    {
        co_return m_transcript;
    }
    void cancel() override {}

private:
    TranscriptOutput m_transcript;
};

// Runs the pipeline over the session folder and its events; gives the run's wall time. A run past
// kRunLimitSeconds ends the process with status 1.
inline std::chrono::duration<double> runInstantPostProcessing(const QString& folder,
                                                              std::vector<InputEvent> events,
                                                              TranscriptOutput transcript)
{
    PostProcessor::RunInput input;
    input.sessionFolder = folder;
    input.events = std::move(events);
    input.meta = {WallTime(), 1920, 1080, std::nullopt};
    input.localStream = std::make_shared<InstantStream>(std::move(transcript));
    input.services.localReady = [] { return false; };
    input.services.unload = {};
    input.services.polish = [](TranscriptOutput transcript, QString, std::optional<QString>, bool,
                               std::optional<Tone::Value>, std::optional<QString>,
                               std::shared_ptr<RecordingDiag>,
                               TranscriptPolisher::Progress) -> Task<TranscriptPolisher::Polished> {
        co_return TranscriptPolisher::Polished{std::move(transcript), std::nullopt};
    };
    const auto finished = std::make_shared<SharedResult<void>>();
    const auto start = std::chrono::steady_clock::now();
    spawn(pool(), PostProcessor::run(std::move(input)),
          [finished](const Result<QString>&) { finished->succeed(); });
    if (!finished->waitFor(Seconds(kRunLimitSeconds))) {
        std::fprintf(stderr, "the post-processing run did not finish within %.0f s\n",
                     kRunLimitSeconds);
        exitWithoutStaticTeardown(1);
    }
    return std::chrono::steady_clock::now() - start;
}

} // namespace quillon::bench
