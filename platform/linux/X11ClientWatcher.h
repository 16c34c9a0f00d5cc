#pragma once
// Watches the EWMH window manager's client list and active window for the workspace's events:
// on an X connection and a thread of its own it hears each change of _NET_CLIENT_LIST and
// _NET_ACTIVE_WINDOW on the root window (PropertyNotify), lists the applications again as
// x11RunningApplications() describes them and reports the processes that came (Launched) and
// went (Terminated), and the application that came to the front (Activated). A listing that
// the server did not answer in time reports nothing; the next change is compared with the last
// good one.

#include "platform/Workspace.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace quillon::platform {

class X11ClientWatcher
{
public:
    // Called on the watcher's thread, one call per event.
    using Report = std::function<void(Workspace::Event, const RunningApplication&)>;

    // How long starting waits for the watch to be in place; connecting to the server has no
    // deadline of its own, so a connection still being made then is interrupted.
    static constexpr std::chrono::milliseconds kStartDeadline{2000};

    // Every change after this returns is reported, once the watch is in place within
    // kStartDeadline; none when there is no X server to watch (or it did not answer in time).
    static std::unique_ptr<X11ClientWatcher> start(Report report);
    // Ends the watch and joins its thread.
    ~X11ClientWatcher();

    struct State;

private:
    X11ClientWatcher(std::shared_ptr<State> state, std::thread thread);
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

// What tells two listings apart, in their order: each process that left the list (or whose pid
// now names another application) is Terminated, then each new one is Launched. A process that
// opens or closes one more window is neither.
std::vector<std::pair<Workspace::Event, RunningApplication>>
clientListChanges(const std::vector<RunningApplication>& before,
                  const std::vector<RunningApplication>& after);

} // namespace quillon::platform
