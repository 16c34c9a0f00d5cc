#pragma once
// The handler of the signals a crash raises (a bad memory access, an illegal instruction, an
// arithmetic fault, an abort): it leaves a report file in the data folder, written with
// async-signal-safe calls only, then raises the signal again under the action that was in place
// before, so the process still ends as it would have (a core dump, the status of the signal).

#include <QString>

namespace quillon::platform {

// The report file's lines: "signal N", then the lines of the header given at install, then
// "frames" and one line per frame of the crashing thread's stack.
namespace crash_report {
inline constexpr char kSignalLine[] = "signal ";
inline constexpr char kFramesLine[] = "frames";
} // namespace crash_report

// Installs the handler once per process; the path and the header are fixed now, since nothing
// can be formatted inside the handler. False when the handler could not be installed.
bool installCrashSignalHandler(const QString& reportPath, const QByteArray& header);

} // namespace quillon::platform
