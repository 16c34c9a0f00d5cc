#pragma once
// "--contrib-row-check": when the contribution notice row counts as seen, and what seeing it
// does, on the real onboarding sign-in step, account page and privacy page hosted in a window far
// outside every screen, whose being on screen the check decides itself. One "✓"/"✗" line per
// case, then "全部通过" (0) or "有失败" (1). The cases run in table order: each starts from the
// state (account, notice, hosted page) the one before left.
//
// A default "on" is never a yes here: seeing the row records the notice, but nothing may be
// uploaded before the user says yes, and no account counts as one that predates the notice. The
// cases expect that.

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quillon::diagnostics {

class ContribRowScene;

struct ContribRowCase
{
    QString label;
    // Runs the case's set-up on the scene and tells whether its expectation holds.
    std::function<bool(ContribRowScene& scene)> run;
};

const std::vector<ContribRowCase>& contribRowCases();

// The window: 1000 by 800 at (-20000, -20000), borderless.
inline constexpr QRect kRowCheckWindowFrame{-20000, -20000, 1000, 800};

// Builds the scene, runs the cases in order telling each outcome, and tears the scene down;
// gives the number of failed cases.
int runContribRowCases(const std::function<void(bool passed, const QString& label)>& report);

int runContribRowCheck();

} // namespace quillon::diagnostics
