#pragma once
// "--recording-counts-check": the two counts the recording diagnostics keep for a session,
// "points" and "words", on small session folders; six cases, exit status 0 when all hold.

#include <QString>

#include <vector>

namespace quillon::diagnostics {

struct CountsCase
{
    bool ok = false;
    QString label;
    // Shown after the label when the case fails.
    QString detail;
};

// Builds the fixtures, runs the six cases and removes the fixtures again.
std::vector<CountsCase> recordingCountsCases();

// Prints one line per case ("✓"/"✗", the label, the detail) and gives the exit status.
int runRecordingCountsCheck();

} // namespace quillon::diagnostics
