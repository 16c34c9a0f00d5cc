#pragma once
// The post-processing port over the session pipeline. The recording's cloud session or on-device
// stream and its live shots are handed to the pipeline, with the cloud replay for recordings
// whose live result is missing.

#include "app/ControllerPorts.h"
#include "session/PostProcessorRun.h"

namespace quillon::app {

class PostProcessingAdapter : public PostProcessingPort
{
public:
    // `services` are what the pipeline transcribes and polishes with beyond the recording's own
    // sessions.
    explicit PostProcessingAdapter(
        PostProcessor::Transcription services = PostProcessor::Transcription::standard())
        : m_services(std::move(services))
    {
    }
    // Runs the pipeline on the pool and resumes on the main executor; progress texts reach the
    // controller on the main executor.
    Task<Result<QString>> run(ProcessingInput input) override;
    bool hasShownEvents(const QString& sessionFolder) const override;

private:
    PostProcessor::Transcription m_services;
};

} // namespace quillon::app
