#pragma once
// "--pointer-demo FOLDER [X Y]": the real laser overlay on the main display for about three
// seconds with a scripted pointer motion, a click and a drag; screenshots of the display at
// three moments into FOLDER; the element under the start point read before and with the
// overlay; and the frame timing.

#include "core/Task.h"
#include "diagnostics/pointing/PointingSimRun.h"

#include <QPointF>
#include <QString>

#include <optional>

namespace quillon::diagnostics {

// Status 1 when there is no display to show it on, else 0.
Task<int> runPointerDemo(QString folder, std::optional<QPointF> start, LineSink out);

} // namespace quillon::diagnostics
