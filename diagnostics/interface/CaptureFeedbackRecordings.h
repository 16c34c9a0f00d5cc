#pragma once
// The simulated recordings of "--capture-feedback-check": a recording whose accessibility reads
// are stuck for 40 s, and seeded random recordings of pointings, clicks and drags with late
// reads. After every pill update the live count is compared with what the session will list.

#include "pill/PillController.h"

#include <QRectF>

namespace quillon::diagnostics {

// The display every call of the check passes to the pill.
inline const QRectF kCaptureScreen(0, 0, 1512, 982);

// Each returns the number of failed cases it printed.
int checkStuckReads(pill::PillController& pill);
int checkRandomRecordings(pill::PillController& pill, int recordings, bool trace);

} // namespace quillon::diagnostics
