#pragma once
// The simulated workspace in place for a test on virtual time: an application launched or
// quit, and the workspace's announcements of it delivered before the call returns.

#include "core/VirtualTime.h"
#include "platform/sim/SimWorkspace.h"

namespace quillon::testing {

class WorkspaceOnTime
{
public:
    explicit WorkspaceOnTime(VirtualTime& time)
        : m_time(time)
    {
    }

    void launch(const char* bundleId, qint64 pid)
    {
        m_workspace.launch({.bundleId = bundleId, .pid = pid});
        m_time.runPending();
    }
    void terminate(qint64 pid)
    {
        m_workspace.terminate(pid);
        m_time.runPending();
    }
    // The processes the program asked the workspace to end, in order.
    std::vector<qint64> terminateRequests() const { return m_workspace.terminateRequests(); }

private:
    VirtualTime& m_time;
    platform::sim::SimWorkspace m_workspace;
    platform::ScopedWorkspace m_inPlace{m_workspace};
};

} // namespace quillon::testing
