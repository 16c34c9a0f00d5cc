#pragma once
// One line of UTF-8 to standard output: how commands and the checks of every layer print. The
// case-line format of the diagnostic commands builds on it (diagnostics/support/CaseLines.h).

#include <QString>

namespace quillon {

void printLine(const QString& line);
// One line of UTF-8 to standard error: what a command could not do.
void printErrorLine(const QString& line);

// Where the diagnostic commands have always called it.
namespace diagnostics {
using quillon::printLine;
}

} // namespace quillon
