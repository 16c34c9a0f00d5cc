#pragma once
// Running applications, the front application, and their launch and terminate events.
// Applications are identified by a reverse-DNS id (the desktop-file id or WM_CLASS on Linux).

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::platform {

struct RunningApplication
{
    enum class Policy { Regular, Accessory, Prohibited };

    QString bundleId;
    qint64 pid = 0;
    QString localizedName;
    Policy policy = Policy::Regular;
    QString bundlePath;
    bool operator==(const RunningApplication&) const = default;
};

class Workspace
{
public:
    enum class Event { Launched, Terminated };
    // Events arrive on the main executor.
    using Observer = std::function<void(Event, const RunningApplication&)>;

    virtual ~Workspace() = default;
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    virtual std::optional<RunningApplication> frontApplication() const = 0;
    // Asks an application to quit; false when there is no such application.
    virtual bool requestTerminate(qint64 pid) = 0;

    virtual int addObserver(Observer observer) = 0;
    virtual void removeObserver(int token) = 0;
};

// The process-wide workspace of the selected desktop.
Workspace& workspace();
// Test hook: puts a workspace in place for one scope.
class ScopedWorkspace
{
public:
    explicit ScopedWorkspace(Workspace& replacement);
    ~ScopedWorkspace();
    ScopedWorkspace(const ScopedWorkspace&) = delete;
    ScopedWorkspace& operator=(const ScopedWorkspace&) = delete;

private:
    Workspace* m_previous;
};

} // namespace quillon::platform
