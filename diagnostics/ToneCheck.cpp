/*
 * Runs the tone check's groups in turn, gathers their outcomes into one list, prints a line per
 * case with the actual and expected text under each failed one, and makes the exit status from the
 * result.
 */
#include "diagnostics/ToneCheck.h"

#include "core/CaseLines.h"

#include <cstdio>
#include <cstdlib>

namespace quillon::diagnostics {

std::vector<ToneCheckOutcome> runToneCheckCases()
{
    std::vector<ToneCheckOutcome> outcomes;
    for (const ToneCheckGroup& group : toneCheckGroups()) {
        for (ToneCheckOutcome& outcome : group())
            outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

int printToneCheck(const std::vector<ToneCheckOutcome>& outcomes)
{
    bool failed = false;
    for (const ToneCheckOutcome& outcome : outcomes) {
        reportCase(outcome.passed(), outcome.label, failed);
        if (!outcome.passed())
            printLine(QStringLiteral("   得到 ") + outcome.result + QStringLiteral(" 要的是 ") +
                      outcome.expected);
    }
    printLine(failed ? QStringLiteral("有失败") : QStringLiteral("全部通过"));
    return failed ? 1 : 0;
}

// Returns to the caller when the switch is not the first argument after the program's name; with
// it, the process ends here.
void toneCheck(const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments.at(1) != QStringLiteral("--tone-check"))
        return;
    const int status = printToneCheck(runToneCheckCases());
    std::fflush(stdout);
    std::exit(status);
}

} // namespace quillon::diagnostics
