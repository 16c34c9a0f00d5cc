#pragma once
// The post-processing port over the session pipeline. The recording's on-device stream and live
// shots are handed to the pipeline; the cloud session comes with the cloud recogniser (until then
// the pipeline takes the on-device stream or the recorded file).

#include "app/ControllerPorts.h"

namespace quillon::app {

class PostProcessingAdapter : public PostProcessingPort
{
public:
    // Runs the pipeline on the pool and resumes on the main executor; progress texts reach the
    // controller on the main executor.
    Task<QString> run(ProcessingInput input) override;
    bool hasShownEvents(const QString& sessionFolder) const override;
};

} // namespace quillon::app
