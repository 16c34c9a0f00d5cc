#pragma once
// "--capture-feedback-check": how the pill reports captured actions while recording (count,
// pulse, caption and its timing), the capture window's rule, and seeded random recordings in
// simulated time in which the pill's live count must equal what the finished session lists.

#include "pill/PillController.h"

#include <functional>

namespace quillon::diagnostics {

inline constexpr int kDefaultRandomRecordings = 3000;

struct CaptureFeedbackOptions
{
    int recordings = kDefaultRandomRecordings;
    bool trace = false; // the last random recording prints every pill update
};

// `wait` lets the main loop (or virtual time) run for the seconds given. Returns the exit status.
int runCaptureFeedbackCheck(pill::PillController& pill, const std::function<void(double)>& wait,
                            const CaptureFeedbackOptions& options);
// The command: optional recording count (a decimal integer), then "-trace".
int runCaptureFeedbackCheckInRealTime(const QStringList& arguments);

} // namespace quillon::diagnostics
