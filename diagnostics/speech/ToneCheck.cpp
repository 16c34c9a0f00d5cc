/*
 * Runs the tone check's groups in list order, collects their outcomes in one flat list and prints
 * them. Running and printing are separate, so the outcomes can be examined without any output.
 */
#include "diagnostics/speech/ToneCheck.h"

#include "diagnostics/support/CaseLines.h"

#include <cstdio>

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
    // Handed to reportCase with every outcome and read after the loop, where it picks both the
    // closing line and the exit status.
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

} // namespace quillon::diagnostics
