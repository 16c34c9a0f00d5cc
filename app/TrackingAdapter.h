#pragma once
// The tracking port over the input tracker of pointing/: one tracker per recording, on the
// display the recorder films, with the other displays' screenshot taker and the live shots of
// the same recording.

#include "app/ControllerPorts.h"
#include "platform/Displays.h"
#include "recording/ScreenShots.h"

#include <QImage>

#include <functional>
#include <memory>

namespace quillon {
class LiveShots;
} // namespace quillon

namespace quillon::app {

// The current recording's screenshot takers, as the recording port made them; the tracker that
// starts next uses them.
struct RecordingShots
{
    std::shared_ptr<ScreenShots> stills;
    std::shared_ptr<LiveShots> live;
    // The recorder's newest video frame; null before the first.
    std::function<QImage()> latestFrame;
    // The display the recorder films, chosen where the pointer was at key-down: the pointer may
    // have moved to another display by the time the takers are made.
    std::optional<platform::DisplayInfo> recorded;
    // Every other display, as the takers were made, without one that mirrors the recorded one.
    std::vector<OtherScreen> others;
};

class TrackingAdapter : public TrackingPort
{
public:
    explicit TrackingAdapter(std::shared_ptr<RecordingShots> shots);
    std::unique_ptr<InputTracking> makeTracker() override;

private:
    std::shared_ptr<RecordingShots> m_shots;
};

} // namespace quillon::app
