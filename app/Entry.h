#pragma once
// The process entry: one executable is both the tray application and a set of diagnostic
// commands. The entry reads the command line, prepares a diagnostic run, hands a recognised
// switch to its command, refuses unknown switches with status 2, and otherwise starts the
// application.

#include "app/SwitchRegistry.h"

#include <QStringList>

namespace quillon::app {

inline const QString kUseVocabularyFlag = QStringLiteral("--use-vocabulary");

QStringList argumentsWithoutVocabularyFlag(const QStringList& raw);
// Starts with "--" and is neither "--relaunch" nor "--eject".
bool isUnknownSwitch(const QString& argument);
QString unknownSwitchMessage(const QString& argument);

// What the entry will do with a command line, before anything runs.
struct EntryPlan
{
    QStringList arguments; // raw without "--use-vocabulary"
    bool useVocabulary = false;
    bool prepareDiagnosticRun = false; // stale clean-up, and isolation unless useVocabulary
    bool lineBufferedOutput = false;
    const Switch* command = nullptr; // the matched switch, if any
    // When no switch matched and no handler takes it: the first raw argument to refuse, if any.
    std::optional<QString> refused;
};

EntryPlan planEntry(const QStringList& raw, const SwitchRegistry& registry);

// Runs one command in its run mode and ends the process with its status.
[[noreturn]] void runCommand(const Switch& command, int& argc, char** argv);

// Runs the whole entry; returns the process status (commands usually exit themselves).
int runEntry(int argc, char** argv);

} // namespace quillon::app
