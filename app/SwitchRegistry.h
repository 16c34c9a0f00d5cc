#pragma once
// The one registry of diagnostic switches. Every switch is a row: its name, the minimum argument
// count, how the entry runs it, and its command, which gets the arguments the entry parsed and
// gives back the exit status. Each subsystem registers its own rows once its command works; a
// switch nobody registered is refused like any unknown one.
//
//     registry.add({.name = QStringLiteral("--tone-check"),
//                   .mode = RunMode::Check,
//                   .order = 3,
//                   .run = [](const Arguments&) { return printToneCheck(runToneCheckCases()); }});

#include "core/Task.h"
#include "diagnostics/support/Arguments.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <variant>
#include <vector>

namespace quillon::app {

using diagnostics::Arguments;

// How the entry runs a command. In every mode the command's status comes back to the entry,
// which alone ends the process.
enum class RunMode {
    Task,              // async on the main thread under the GUI event loop
    RunLoopTask,       // async (main thread or pool) under a plain run loop
    PoolSemaphore,     // async on the pool while the main thread waits; then status 0
    Sync,              // synchronous; then status 0
    Check,             // synchronous; run gives 0 when every case held, 1 otherwise
    SelfExiting,       // synchronous; the command gives its status
    SyncThenEventLoop, // synchronous, then the GUI event loop until the command quits it with
                       // QCoreApplication::exit(status)
};

// Where a row is compared: in the entry's table, or after it among the switches of the
// subsystems' own handlers, which are compared only when no table switch matched.
enum class Stage {
    Table,
    AfterTable,
};

// A command's body: synchronous, or a task for the asynchronous run modes.
using SyncCommand = std::function<int(const Arguments& arguments)>;
using AsyncCommand = std::function<Task<int>(const Arguments& arguments)>;
using CommandBody = std::variant<SyncCommand, AsyncCommand>;

struct Switch
{
    QString name;
    // The smallest length of the argument list (program path included) the switch needs.
    int minimumCount = 2;
    RunMode mode = RunMode::SelfExiting;
    // Comparison order within the stage.
    int order = 0;
    Stage stage = Stage::Table;
    bool onPool = false;   // RunLoopTask on the pool rather than the main thread
    bool needsGui = false; // draws (offscreen rendering, windows): a GUI application object
    CommandBody run;
};

class SwitchRegistry
{
public:
    void add(Switch entry);
    // Work done once when no table switch matched, before the later stage's switches are
    // compared (a subsystem's clean-up that its handler did on every call).
    void addAfterTableStep(std::function<void()> step);

    // The first switch of the stage, in order, equal to argument 1 whose minimum count is met.
    const Switch* match(const Arguments& arguments, Stage stage) const;
    void runAfterTableSteps() const;
    const std::vector<Switch>& switches() const { return m_switches; }

private:
    std::vector<Switch> m_switches; // sorted by stage, then order
    std::vector<std::function<void()>> m_afterTableSteps;
};

// Every subsystem's switches.
void registerAllSwitches(SwitchRegistry& registry);

} // namespace quillon::app
