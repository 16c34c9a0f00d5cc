#pragma once
// The diagnostic switches the entry knows, in comparison order. Each subsystem registers its own
// switches when its command works; a switch nobody registered is refused like any unknown one.

#include "core/Task.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quillon::app {

// How the entry runs a command.
enum class RunMode {
    Task,              // async on the main thread under the GUI event loop; it ends the process
    RunLoopTask,       // async (main thread or pool) under a plain run loop; it ends the process
    PoolSemaphore,     // async on the pool while the main thread waits; then status 0
    Sync,              // synchronous; then status 0
    Check,             // synchronous; run gives 0 when every case held, 1 otherwise
    SelfExiting,       // synchronous; the command gives (or exits with) its status
    SyncThenEventLoop, // synchronous, then the GUI event loop; the command ends the process
};

struct Switch
{
    QString name;
    // The smallest length of the argument list (program path included) the switch needs.
    int minimumCount = 2;
    RunMode mode = RunMode::SelfExiting;
    // The table row; switches are compared in this order.
    int order = 0;
    bool onPool = false;   // RunLoopTask on the pool rather than the main thread
    bool needsGui = false; // draws (offscreen rendering, windows): a GUI application object

    // Sync (value ignored), Check and SelfExiting (the exit status), SyncThenEventLoop (ignored)
    std::function<int()> run;
    std::function<Task<int>()> runAsync; // Task, RunLoopTask, PoolSemaphore
};

// A handler after the table: returns when argument 1 is none of its switches; otherwise it runs
// its command and ends the process.
using FallbackHandler = std::function<void(const QStringList& arguments)>;

class SwitchRegistry
{
public:
    void add(Switch entry);
    // Handlers run in the order of `order` after no switch of the table matched.
    void addHandler(int order, FallbackHandler handler);

    // The first switch, in table order, equal to arguments[1] whose minimum count is met.
    const Switch* match(const QStringList& arguments) const;
    std::vector<FallbackHandler> handlers() const;
    const std::vector<Switch>& switches() const { return m_switches; }

private:
    std::vector<Switch> m_switches;
    std::vector<std::pair<int, FallbackHandler>> m_handlers;
};

// Every subsystem's switches and handlers.
void registerAllSwitches(SwitchRegistry& registry);

} // namespace quillon::app
