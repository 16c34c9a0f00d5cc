#pragma once
// The recording port over the real screen recorder of recording/. Still captures of other
// displays, live shots and the ducker are not built yet: their parts of the port stay stand-ins.

#include "app/StandIns.h"

namespace quillon::app {

class RecorderRecording : public StandInRecording
{
public:
    using StandInRecording::StandInRecording;
    std::unique_ptr<ScreenRecording> makeRecording() override;
};

} // namespace quillon::app
