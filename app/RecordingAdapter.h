#pragma once
// The recording port over the real screen recorder of recording/, the other displays' still
// captures and the recording's live shots.

#include "app/ControllerPorts.h"
#include "app/TrackingAdapter.h"

namespace quillon {
class ScreenRecorder;
}

namespace quillon::app {

class RecorderRecording : public RecordingPort
{
public:
    // The shot takers it makes go into `shots` for the tracker that starts with them, and out of
    // it again when they end.
    explicit RecorderRecording(std::shared_ptr<RecordingShots> shots);
    std::unique_ptr<ScreenRecording> makeRecording() override;
    std::unique_ptr<ShotTakers> makeShotTakers(const QString& sessionFolder) override;

private:
    std::shared_ptr<RecordingShots> m_shots;
    // The recorder made last: its newest frame feeds the live shots.
    std::weak_ptr<ScreenRecorder> m_recorder;
};

} // namespace quillon::app
