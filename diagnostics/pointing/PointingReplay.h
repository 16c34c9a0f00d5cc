#pragma once
// Re-running recorded sessions through today's pointing tracker: "--pointing-replay" prints
// one session's recorded pointings beside what a fresh tracker records and when its laser is
// lit; "--pointing-corpus" compares, over many sessions, the pointings recorded at the time with
// two replays, without and with the recognition of flings.

#include "diagnostics/pointing/PointingSimRun.h"

#include <optional>

namespace quillon::diagnostics {

// Status 1 when the events cannot be read or give no trail, else 0.
int runPointingReplay(const QString& folder, std::optional<double> sensitivity,
                      const LineSink& out);
// A report: always 0. The folder is a session folder or a folder of session folders.
int runPointingCorpus(const QString& folder, double sensitivity, const LineSink& out);

// A leading "~" is the home folder.
QString expandHome(const QString& path);

} // namespace quillon::diagnostics
