#pragma once
// The recording port over the real screen recorder of recording/, the other displays' still
// captures and the recording's live shots. The ducker is not built yet: it stays a stand-in.

#include "app/StandIns.h"
#include "app/TrackingAdapter.h"

namespace quillon {
class ScreenRecorder;
}

namespace quillon::app {

class RecorderRecording : public StandInRecording
{
public:
    // The shot takers it makes go into `shots` for the tracker that starts with them.
    RecorderRecording(SharedTrace trace, std::shared_ptr<RecordingShots> shots);
    std::unique_ptr<ScreenRecording> makeRecording() override;
    std::unique_ptr<ShotTakers> makeShotTakers(const QString& sessionFolder) override;

private:
    std::shared_ptr<RecordingShots> m_shots;
    // The recorder made last: its newest frame feeds the live shots.
    std::weak_ptr<ScreenRecorder> m_recorder;
};

} // namespace quillon::app
