#pragma once
// "--contrib-removed-check": how the events a contributed session sends are cleaned. On a
// throw-away session folder, an event whose action line the user deleted in the result card or
// in the target field after the paste carries "removed" ("card" or "field"), events the session
// did not show are left out, and an action line yields the screenshot or time that ties it to an
// event. The cases share one folder and run in order; the table is run by the command and by its
// test suite.

#include <QString>

#include <functional>
#include <vector>

namespace quillon::diagnostics {

struct RemovedCheckVerdict
{
    bool passed = false;
    QString observed;
};

struct RemovedCheckCase
{
    QString label;
    // Prepares the shared folder as the case needs it, then observes.
    std::function<RemovedCheckVerdict(const QString& folder)> run;
};

// The cases in their order.
const std::vector<RemovedCheckCase>& removedCheckCases();

// Writes the session's events and text into the folder, as the first case expects them.
void writeRemovedCheckSession(const QString& folder);

// The integer "id" of each cleaned event line whose "removed" is `kind`, in file order.
std::vector<int> removedEventIds(const QString& kind, const QString& sessionFolder);

// "✓ label → observed" or "✗ label → observed".
QString removedCheckLine(const RemovedCheckCase& check, const RemovedCheckVerdict& verdict);

// Prints one line per case in a fresh folder, removed afterwards; 0 when all held, else 1.
int runContribRemovedCheck();

} // namespace quillon::diagnostics
