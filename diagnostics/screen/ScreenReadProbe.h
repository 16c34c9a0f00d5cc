#pragma once
// "--screen-read [DELAY] [--pid PID] [--times N] [--survey [--enable]]": what the key-down screen
// read gets from an application (source, reason, time, the characters of each text, the terms),
// or with "--survey" how much of the focused window's tree answers, sampled over two seconds
// after an optional switch-on of its web content. Asserts nothing; exit status 0.

#include "accessibility/ScreenContextNode.h"
#include "accessibility/ScreenContextRecord.h"
#include "diagnostics/support/Arguments.h"

#include <QMap>

#include <optional>

namespace quillon::diagnostics {

// The three lines of a read's report.
QStringList screenReadReport(const ScreenContext::Read& read,
                             const std::optional<QString>& bundleId);

struct SurveyTally
{
    int elements = 0;
    int failed = 0;
    int partial = 0;
    int secure = 0;
    QMap<int, int> errors;
    QMap<int, int> protectedAnswers;
};

// Breadth first from the window: at most 3000 elements and 3.0 s; the children of an element
// whose read failed are not visited.
SurveyTally surveyWindow(const ScreenContext::AXElement& window, double& milliseconds);
// "0.5s: 120 个节点 35 ms，没问清 0，不全 1，密码框 0，错误 -25204×1；AXProtectedContent 答 值".
QString surveyLine(double moment, const SurveyTally& tally, double milliseconds);

int runScreenRead(const Arguments& arguments);

} // namespace quillon::diagnostics
