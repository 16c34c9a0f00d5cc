/*
 * Formats and prints check results. printCase and reportCase record failures only, in a counter or
 * flag the caller must start at 0 or false, and finishCases turns the final count into the summary
 * line and exit status.
 */
#include "diagnostics/support/CaseLines.h"

#include <cstdio>

namespace quillon::diagnostics {

QString caseLine(bool ok, const QString& label)
{
    return (ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + label;
}

void printCase(bool ok, const QString& label, int& failures)
{
    printLine(caseLine(ok, label));
    if (!ok)
        ++failures;
}

void reportCase(bool ok, const QString& label, bool& failed)
{
    printLine(caseLine(ok, label));
    if (!ok)
        failed = true;
}

QString summaryLine(int failures)
{
    return failures == 0 ? QStringLiteral("全部通过")
                         : QString::number(failures) + QStringLiteral(" 项没通过");
}

int finishCases(int failures)
{
    printLine(summaryLine(failures));
    return failures == 0 ? 0 : 1;
}

QString quotedList(const QStringList& items)
{
    QStringList quoted;
    // Quotes inside an item are not escaped; an empty list gives [].
    for (const QString& item : items)
        quoted.append(u'"' + item + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace quillon::diagnostics
