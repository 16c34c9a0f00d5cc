#pragma once
// How diagnostic commands report: one line per case ("✓" or "✗", a blank, the label), a summary
// line, and exit status 0 (all held), 1 (a case failed or input unreadable) or 2 (cannot run).

#include "core/StandardOutput.h"

#include <QString>
#include <QStringList>

namespace quillon::diagnostics {

QString caseLine(bool ok, const QString& label);
// Prints the case line; a failed case adds one to `failures`.
void printCase(bool ok, const QString& label, int& failures);
// Prints the case line; a failed case sets `failed`.
void reportCase(bool ok, const QString& label, bool& failed);

// "全部通过", or the count followed by " 项没通过".
QString summaryLine(int failures);
// Prints the summary line and gives the exit status.
int finishCases(int failures);

// ["a", "b"]: items double-quoted, joined by ", ", in brackets.
QString quotedList(const QStringList& items);

} // namespace quillon::diagnostics
