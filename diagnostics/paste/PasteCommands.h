#pragma once
// "--copy" and "--paste-test": a session's result on the pasteboard as after a dictation, kept
// there while other applications read it, and optionally pasted into the front application.

#include "core/Task.h"
#include "diagnostics/pointing/PointingSimRun.h"

#include <QString>

#include <optional>

namespace quillon::diagnostics {

// The folder's "session.md" as UTF-8; prints "读不到" and its path when it cannot be read.
std::optional<QString> readSessionText(const QString& sessionFolder, const LineSink& print);

// Puts the folder's result on the pasteboard, prints its types, presses the paste after
// pressAfter seconds when given, and ends once the controller let go or another writer took the
// pasteboard (at the latest after two hours).
Task<int> runCopy(const QString& sessionFolder, std::optional<double> pressAfter, LineSink print);
// Puts the folder's result on the pasteboard and runs the automatic paste after the delay
// (3.0 s when none); ends 30 s after the paste. While the screen is locked it says so and ends
// with status 2 instead of pasting.
Task<int> runPasteTest(const QString& sessionFolder, std::optional<double> delay, LineSink print);

} // namespace quillon::diagnostics
