#pragma once
// Other applications known to take the same keys (dictation tools on fn, launchers and chat
// applications on option-space), the running ones among them, and the conflict text shown under
// a shortcut: the system's conflict first, else the first known application that runs.

#include "input/Shortcut.h"
#include "input/Shortcuts.h"
#include "platform/Workspace.h"

#include <QSet>
#include <QStringList>

#include <mutex>
#include <optional>
#include <vector>

namespace quillon::input {

struct ShortcutTaker
{
    QStringList bundleIDs;
    QString name;
    Shortcut shortcut;
};

// The seven known takers in their order, then their Linux companions (the same kinds of
// application under Linux ids), so every lookup consults both.
const std::vector<ShortcutTaker>& knownTakers();

class ShortcutConflicts
{
public:
    explicit ShortcutConflicts(Shortcuts& shortcuts = input::shortcuts(),
                               platform::Workspace& workspace = platform::workspace());

    // The running applications' ids, at most five seconds old.
    QSet<QString> runningBundleIDs();
    // Forgets the running applications: some came or went.
    void forgetRunningApplications();

    std::optional<QString> appConflict(const Shortcut& shortcut);
    std::optional<QString> conflictText(const Shortcut& shortcut);

private:
    Shortcuts& m_shortcuts;
    platform::Workspace& m_workspace;
    // Guards m_running.
    std::mutex m_lock;
    std::optional<std::pair<double, QSet<QString>>> m_running;
};

// The name of a running known application that takes fn, read afresh.
std::optional<QString> runningFnTaker(platform::Workspace& workspace = platform::workspace());

} // namespace quillon::input
