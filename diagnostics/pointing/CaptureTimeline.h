#pragma once
// "--capture-timeline": five scripted mouse motions through the pointing tracker, and for each
// how long the laser takes to light up, how long after the hand stops the pointing is noted, and
// how long the pill then needs to show the noted pointing's caption.

#include "pill/PillController.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillon::diagnostics {

struct TimelineRow
{
    QString motion;
    std::optional<double> litAfter;       // seconds from the motion's start (simulated)
    std::optional<double> notedAfterStop; // seconds from the stop to the noted pointing
    std::optional<double> captionMs;      // wall time of the pill's caption after the note
};

// Runs the five motions through new trackers and the pill (idle, starting, recording for each;
// idle at the end).
std::vector<TimelineRow> captureTimeline(pill::PillController& pill);
QString timelineHeader();
// The motion's name and four fields, each after " | "; "—" for what never happened.
QString timelineLine(const TimelineRow& row);

// Prints the header and the rows; gives 0.
int runCaptureTimeline();

} // namespace quillon::diagnostics
