/*
 * Gathers what can stop dictation into one report. A refresh on the main thread copies shortcuts,
 * flags and source functions into a snapshot, the serial queue turns the snapshot into a report,
 * and the main executor publishes it. Refreshes come from a timer, workspace events and
 * notifications; one that arrives while a check is under way is remembered and run after that
 * check is published. Listeners hear of a report only when it differs from the last.
 */
#include "input/HealthMonitor.h"

#include "core/BuiltOnUse.h"
#include "input/FnKey.h"
#include "input/HotKey.h"
#include "services/L.h"

namespace quillon::input {

namespace {

constexpr Seconds kCheckPeriod{5.0};
const QString kReportChanged = QStringLiteral("report");

} // namespace

HealthMonitor::HealthMonitor(Shortcuts& shortcuts, platform::Workspace& workspace)
    : m_shortcuts(shortcuts)
    , m_workspace(workspace)
    , m_conflicts(shortcuts, workspace)
{
}

HealthMonitor::~HealthMonitor()
{
    // The observer given to the workspace captures this, so it has to be removed before the
    // members go.
    stop();
}

void HealthMonitor::start()
{
    // A repeated start still checks at once, but the active timer keeps it from adding a second
    // set of observers.
    refresh(false);
    if (m_timer.isActive())
        return;
    // The periodic check is skipped while the main window is off screen; the observers below
    // refresh either way.
    m_timer = Timer::repeating(mainExecutor(), kCheckPeriod, [this] {
        if (sources.mainWindowOnScreen())
            refresh(false);
    });
    m_workspaceObserver = m_workspace.addObserver(
        [this](platform::Workspace::Event, const platform::RunningApplication&) { refresh(true); });
    for (const QString& name : {notification::kApplicationBecameActive,
                                notification::kShortcutsChanged, notification::kSettingsChanged})
        m_observations.emplace_back(m_shortcuts.center(), name, [this] { refresh(false); });
}

void HealthMonitor::stop()
{
    m_timer.cancel();
    m_observations.clear();
    if (m_workspaceObserver)
        m_workspace.removeObserver(*m_workspaceObserver);
    m_workspaceObserver.reset();
}

void HealthMonitor::refresh(bool appsChanged)
{
    // Recorded before the early return, so a change that arrives during a check is kept for the
    // next snapshot.
    if (appsChanged)
        m_appsDirty = true;
    if (m_inFlight) {
        // Requests during a check collapse into one: three calls while it runs lead to a single
        // follow-up.
        m_again = true;
        return;
    }
    m_inFlight = true;
    ++m_checksStarted;
    const HotKey* pasteLastKey = HotKey::pasteLastKey();
    // Copied here because the shortcuts and the hot key belong to the main thread. Without a live
    // paste-last key, pasteLastTaken is false.
    const Snapshot snapshot{
        .talk = m_shortcuts.talk(),
        .toggle = m_shortcuts.toggle(),
        .pasteLast = m_shortcuts.pasteLast(),
        .talkKeyEnabled = FnKey::hotkeyEnabled(),
        .capturing = m_shortcuts.isCapturing(),
        .pasteLastTaken = pasteLastKey && !pasteLastKey->isRegistered(),
        .fnTaker = sources.fnTaker(),
        .appsChanged = std::exchange(m_appsDirty, false),
        .microphoneReady = sources.microphoneReady,
        .accessibilityOn = sources.accessibilityOn,
    };
    m_queue.post([this, snapshot, alive = std::weak_ptr(m_alive)] {
        if (!alive.lock())
            return;
        const HealthReport report = check(snapshot);
        mainExecutor().post([this, report, alive] {
            if (alive.lock())
                publish(report);
        });
    });
}

HealthReport HealthMonitor::check(const Snapshot& snapshot)
{
    if (snapshot.appsChanged)
        m_conflicts.forgetRunningApplications();
    HealthReport report;
    report.fnTaker = snapshot.fnTaker;
    report.keysNotice = globalKeysNotice(m_shortcuts.events());
    report.mic = snapshot.microphoneReady();
    report.ax = snapshot.accessibilityOn();
    // HotKey::refresh drops its registration during a capture, so pasteLastTaken would then read
    // true with no other application involved. Returning here leaves the conflict fields at their
    // defaults.
    if (snapshot.capturing)
        return report;
    if (snapshot.talkKeyEnabled) {
        report.talkConflict = m_conflicts.conflictText(snapshot.talk);
        report.talkConflictApp = m_conflicts.appConflict(snapshot.talk);
    }
    report.toggleConflict = m_conflicts.conflictText(snapshot.toggle);
    report.pasteLastConflict = m_conflicts.conflictText(snapshot.pasteLast);
    report.pasteLastTaken = snapshot.pasteLastTaken;
    return report;
}

NotificationObservation HealthMonitor::observeReport(NotificationCenter::Observer observer)
{
    return NotificationObservation(m_reportObservers, kReportChanged, std::move(observer));
}

void HealthMonitor::publish(const HealthReport& report)
{
    // Stored before anyone is told, so a listener that calls report() reads the new one.
    if (report != m_report) {
        m_report = report;
        if (onReportChanged)
            onReportChanged(m_report);
        m_reportObservers.post(kReportChanged);
    }
    // Cleared only after the listeners ran, so a refresh made by one of them just sets m_again. It
    // must be false before the follow-up, which would otherwise return early. Passing false loses
    // nothing: an application change is already held in m_appsDirty.
    m_inFlight = false;
    if (std::exchange(m_again, false))
        refresh(false);
}

HealthMonitor& healthMonitor()
{
    return BuiltOnUse<HealthMonitor>::inPlace("health monitor");
}

std::optional<QString> globalKeysNotice(const platform::InputEvents& events)
{
    if (events.availability() == platform::InputEvents::Availability::needsX11Session)
        return L("main.key.needsX11");
    return std::nullopt;
}

} // namespace quillon::input
