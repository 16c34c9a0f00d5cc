#pragma once
// The vocabulary's command runner: the entry hands it the argument list when no switch of its
// table matched. It returns when argument 1 is none of its switches, else runs the command and
// ends the process.

#include <QStringList>

namespace quillon::VocabImport {

void runCommand(const QStringList& arguments);

} // namespace quillon::VocabImport
