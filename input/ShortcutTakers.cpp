/*
 * Matches a shortcut against a fixed table of applications and names the first match that is
 * running. ShortcutConflicts keeps the set of running ids for a short time, so that checking
 * several shortcuts in a row does not list the applications each time. The system's own hot keys
 * are asked about first, through Shortcuts. runningFnTaker() uses the same table but bypasses the
 * cache.
 */
#include "input/ShortcutTakers.h"

#include "core/Clock.h"
#include "services/L.h"

namespace quillon::input {

namespace {

using namespace modifier;

constexpr double kRunningApplicationsLifetime = 5;

QSet<QString> bundleIDsOf(const std::vector<platform::RunningApplication>& applications)
{
    QSet<QString> ids;
    for (const auto& application : applications) {
        // Applications without an id could not be matched against the table, so they are left out.
        if (!application.bundleId.isEmpty())
            ids.insert(application.bundleId);
    }
    return ids;
}

bool runsAny(const ShortcutTaker& taker, const QSet<QString>& running)
{
    for (const QString& id : taker.bundleIDs) {
        if (running.contains(id))
            return true;
    }
    return false;
}

} // namespace

const std::vector<ShortcutTaker>& knownTakers()
{
    // Order decides who is named: with Raycast and Alfred both running, option-space reports
    // Raycast. An entry holds one shortcut, so an application that takes two has two entries.
    static const std::vector<ShortcutTaker> takers = [] {
        const Shortcut fn = Shortcut::fnKey();
        const Shortcut optionSpace{kOption, keycode::kSpace, std::nullopt};
        const Shortcut controlCommandV{kControl | kCommand, keycode::kV, std::nullopt};
        const Shortcut controlSpace{kControl, keycode::kSpace, std::nullopt};
        return std::vector<ShortcutTaker>{
            {{"com.electron.wispr-flow"}, "Wispr Flow", fn},
            {{"com.electron.wispr-flow"}, "Wispr Flow", controlCommandV},
            {{"com.typeless.app", "ai.typeless.desktop", "now.typeless.desktop"}, "Typeless", fn},
            {{"com.seewillow.WillowMac"}, "Willow Voice", fn},
            {{"com.openai.chat", "com.openai.codex"}, "ChatGPT", optionSpace},
            {{"com.raycast.macos"}, "Raycast", optionSpace},
            {{"com.runningwithcrayons.Alfred"}, "Alfred", optionSpace},
            // Linux companions: launchers that open on Alt+Space or Ctrl+Space by default.
            {{"org.kde.krunner", "krunner"}, "KRunner", optionSpace},
            {{"ulauncher", "io.ulauncher.Ulauncher"}, "Ulauncher", controlSpace},
        };
    }();
    return takers;
}

ShortcutConflicts::ShortcutConflicts(Shortcuts& shortcuts, platform::Workspace& workspace)
    : m_shortcuts(shortcuts)
    , m_workspace(workspace)
{
}

QSet<QString> ShortcutConflicts::runningBundleIDs()
{
    const double now = currentClock().uptime();
    {
        // A list read at uptime 100 is served until just before 105. The lock is released before
        // the applications are listed, so two threads may both list them, and the later store
        // stays.
        std::lock_guard guard(m_lock);
        if (m_running && now - m_running->first < kRunningApplicationsLifetime)
            return m_running->second;
    }
    QSet<QString> ids = bundleIDsOf(m_workspace.runningApplications());
    std::lock_guard guard(m_lock);
    m_running = {now, ids};
    return ids;
}

void ShortcutConflicts::forgetRunningApplications()
{
    std::lock_guard guard(m_lock);
    m_running.reset();
}

std::optional<QString> ShortcutConflicts::appConflict(const Shortcut& shortcut)
{
    // A combination the system answers is not blamed on an application, so a caller of this method
    // alone gets nothing for it.
    if (m_shortcuts.takenBySystem(shortcut))
        return std::nullopt;
    const QSet<QString> running = runningBundleIDs();
    for (const ShortcutTaker& taker : knownTakers()) {
        // The comparison is exact, side included: a shortcut that only adds a modifier to a listed
        // one does not match.
        if (taker.shortcut == shortcut && runsAny(taker, running))
            return taker.name;
    }
    return std::nullopt;
}

std::optional<QString> ShortcutConflicts::conflictText(const Shortcut& shortcut)
{
    if (shortcut.keyCode && m_shortcuts.takenBySystem(shortcut))
        return L("shortcut.conflictSystem");
    if (const auto name = appConflict(shortcut))
        return L("shortcut.conflictApp", {*name, *name});
    return std::nullopt;
}

std::optional<QString> runningFnTaker(platform::Workspace& workspace)
{
    const QSet<QString> running = bundleIDsOf(workspace.runningApplications());
    for (const ShortcutTaker& taker : knownTakers()) {
        if (taker.shortcut.isFnKey() && runsAny(taker, running))
            return taker.name;
    }
    return std::nullopt;
}

} // namespace quillon::input
