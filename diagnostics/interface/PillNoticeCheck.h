#pragma once
// "--pill-notice-check": how the pill's notice queue treats the cancelled-recording notice and
// ordinary notices, in time: how long the notice stays, how hovering keeps it and where that
// stops, what a dictation's start and end do to notices, and what the restore action leaves in
// the queue. The command waits in real time (about 35 s); the test runs the same cases in
// virtual time.

#include "pill/PillController.h"

#include <functional>

namespace quillon::diagnostics {

// "显示着“text”" while a notice shows, else the phase's description.
QString pillStateText(const pill::PillController& pill);

// Prints the cases and the summary; gives 0 when every case held, else 1. `wait` lets the
// given seconds pass with the main executor's work running.
int runPillNoticeCheck(pill::PillController& pill, const std::function<void(double)>& wait);
int runPillNoticeCheckInRealTime();

} // namespace quillon::diagnostics
