#include "diagnostics/ContribRowCheck.h"

#include "core/StandardOutput.h"
#include "diagnostics/CaseLines.h"
#include "ui/NoticeRowSight.h"

#include <QWidget>

namespace quillon::diagnostics {

namespace {

void printCase(bool passed, const QString& label)
{
    printLine(caseLine(passed, label));
}

} // namespace

const std::vector<ContribRowCase>& contribRowCases()
{
    static const std::vector<ContribRowCase> cases = {
        {QStringLiteral("还没排版（高度 0）：不算看到"), QRect(), false},
        {QStringLiteral("排好了、在窗口里：算看到"), QRect(20, 20, 600, 40), true},
        {QStringLiteral("排在窗口外面：不算看到"), QRect(20, -200, 600, 40), false},
    };
    return cases;
}

int runContribRowCases(QWidget& content, void (*report)(bool passed, const QString& label))
{
    QWidget row(&content);
    ui::WindowShownSeam onScreen;
    const QWidget* window = content.window();
    onScreen.shown = [window](const QWidget& asked) { return &asked == window; };
    int failed = 0;
    for (const ContribRowCase& check : contribRowCases()) {
        row.setGeometry(check.rowFrame);
        const bool passed = ui::isNoticeRowSeen(row) == check.seen;
        failed += passed ? 0 : 1;
        report(passed, check.label);
    }
    return failed;
}

int runContribRowCheck()
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(kRowCheckWindowFrame);
    QWidget content(&window);
    content.setGeometry(QRect(QPoint(0, 0), kRowCheckWindowFrame.size()));
    const int failed = runContribRowCases(content, printCase);
    printLine(failed == 0 ? QStringLiteral("全部通过") : QStringLiteral("有失败"));
    return failed == 0 ? 0 : 1;
}

} // namespace quillon::diagnostics
