/*
 * Prints a line for each window-list case and folds the outcomes into one flag, so later cases
 * still print after one has failed.
 */
#include "diagnostics/paste/WindowCheck.h"

#include "accessibility/Windows.h"
#include "diagnostics/support/CaseLines.h"

namespace quillon::diagnostics {

bool runWindowCheck()
{
    bool allPassed = true;
    for (const Windows::CheckCase& each : Windows::checkCases()) {
        printLine(caseLine(each.passed, each.label) + QStringLiteral(" → ") + each.value);
        allPassed = allPassed && each.passed;
    }
    return allPassed;
}

} // namespace quillon::diagnostics
