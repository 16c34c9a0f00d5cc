#pragma once
// The process entry: one executable is both the tray application and a set of diagnostic
// commands. The entry parses the command line once, prepares a diagnostic run, builds the
// application's services, hands a recognised switch to its command, refuses unknown switches with
// status 2, and otherwise starts the application. Commands give their status back; the entry
// alone ends the process, after the services' orderly teardown.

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
    Arguments arguments; // raw without "--use-vocabulary"
    bool useVocabulary = false;
    bool prepareDiagnosticRun = false; // stale clean-up, and isolation unless useVocabulary
    bool lineBufferedOutput = false;
    const Switch* command = nullptr; // the matched switch, if any
    // No table switch matched: the steps before the later stage run (on the normal start too).
    bool runsAfterTableSteps = false;
    // When no switch matched: the first raw argument to refuse, if any.
    std::optional<QString> refused;
};

EntryPlan planEntry(const QStringList& raw, const SwitchRegistry& registry);

// Runs one command in its run mode, with the application object it needs; gives its status.
int runCommand(const Switch& command, const Arguments& arguments, int& argc, char** argv);

// Runs the whole entry with these switches; gives the process status.
int runEntry(int argc, char** argv, const SwitchRegistry& registry);
// ... with every subsystem's switches.
int runEntry(int argc, char** argv);

} // namespace quillon::app
