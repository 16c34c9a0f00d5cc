#pragma once
// "--capture-bench": what keeping the pill's capture count up to date costs in an hour-long
// recording, listing the whole recording again against handing the pill only the recent
// capture window. Prints one line per action count.

#include "pill/PillController.h"

namespace quillon::diagnostics {

int runCaptureBench(pill::PillController& pill);
int runCaptureBench();

} // namespace quillon::diagnostics
