#pragma once
// "--live-test REPORT [SECONDS]": records the display under the pointer into a new session
// folder while a scripted series of input events arrives, takes the live screenshots the way a
// dictation does, then times the post-processing with those shots against the one that takes
// its shots from the video afterwards. Everything it reports goes to the report file.

#include "core/Task.h"
#include "diagnostics/support/Arguments.h"
#include "pointing/InputEvent.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillon {

inline constexpr double kLiveTestDefaultSeconds = 12.0;
// How often the loop looks for due events and takes the recent shots.
inline constexpr double kLiveTestTickSeconds = 0.05;

// One event of the script and the moment of the recording clock at which it has happened.
struct ScriptedEvent
{
    double at = 0;
    InputEvent event;
};

// The events fed to the live shots for a recording of `length` seconds, in delivery order (the
// last one stays in that place even when `length` is short).
std::vector<ScriptedEvent> liveTestScript(double length);

// How many events of the script have been delivered at `clock` when `delivered` had been: an
// event is due once its moment has passed and every event before it has been delivered.
std::size_t deliveredBy(const std::vector<ScriptedEvent>& script, std::size_t delivered,
                        double clock);

// The length, the argument after the report's path: a decimal number as every diagnostic reads
// one; 12 s when absent, not a number or not finite.
double liveTestLength(const diagnostics::Arguments& arguments);

// Appends the text and a line end to the file; creates the file (atomically) when it cannot be
// opened for appending.
void appendReportLine(const QString& text, const QString& path);

// Always 0; a failure is written to the report as "失败：" and the error.
Task<int> runLiveTest(QString reportPath, double length);

} // namespace quillon
