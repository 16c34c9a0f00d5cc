#pragma once
// "--contrib-row-check": when the contribution notice row counts as seen, on a real window far
// outside every screen whose being on screen the check decides itself. One "✓"/"✗" line per
// case, then "全部通过" (0) or "有失败" (1). The cases of the onboarding's sign-in step, the
// account page and the privacy page join when those pages carry the row.

#include <QRect>
#include <QString>

#include <vector>

class QWidget;

namespace quillon::diagnostics {

struct ContribRowCase
{
    QString label;
    QRect rowFrame; // in the window's content
    bool seen;
};

const std::vector<ContribRowCase>& contribRowCases();

// The window: 1000 by 800 at (-20000, -20000), borderless.
inline constexpr QRect kRowCheckWindowFrame{-20000, -20000, 1000, 800};

// Runs the cases with a row in `content`, the window's content; told each outcome.
int runContribRowCases(QWidget& content, void (*report)(bool passed, const QString& label));

int runContribRowCheck();

} // namespace quillon::diagnostics
