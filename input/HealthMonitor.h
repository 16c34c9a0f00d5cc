#pragma once
// What keeps dictation from working, as one report for the settings and home pages: a shortcut
// the desktop or another running application also uses, an application that holds fn, a
// paste-last hot key that failed to register, global keys that need an X11 session. Checks run
// off the main thread on "quillon.health" and never overlap; the report is published only when
// it changed. Main thread, apart from the check itself.

#include "core/Executor.h"
#include "core/Timer.h"
#include "input/ShortcutTakers.h"
#include "input/Shortcuts.h"
#include "platform/Workspace.h"
#include "services/Notifications.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillon::input {

struct HealthReport
{
    // On Linux: the sound server offers an input that is not muted; any X11 client may read the
    // screen; the desktop's accessibility is on (the bus answers and its switch is on).
    bool mic = true;
    bool screen = true;
    bool ax = true;
    std::optional<QString> talkConflict;
    std::optional<QString> talkConflictApp;
    std::optional<QString> fnTaker;
    std::optional<QString> toggleConflict;
    std::optional<QString> pasteLastConflict;
    bool pasteLastTaken = false;
    // Global keys cannot work in this session (a Wayland session): the notice to show.
    std::optional<QString> keysNotice;

    bool operator==(const HealthReport&) const = default;
};

class HealthMonitor
{
public:
    struct Sources
    {
        // The main window exists, is visible and not covered.
        std::function<bool()> mainWindowOnScreen = [] { return false; };
        // The name of the application that keeps taking fn, while it runs.
        std::function<std::optional<QString>()> fnTaker = [] { return std::nullopt; };
        // Whether the desktop offers a microphone that is not muted, and whether its
        // accessibility is on. Called with each check, off the main thread; each may wait on the
        // desktop for a moment. The application puts the desktop's readings in place.
        std::function<bool()> microphoneReady = [] { return true; };
        std::function<bool()> accessibilityOn = [] { return true; };
    };

    explicit HealthMonitor(Shortcuts& shortcuts = input::shortcuts(),
                           platform::Workspace& workspace = platform::workspace());
    ~HealthMonitor();
    HealthMonitor(const HealthMonitor&) = delete;
    HealthMonitor& operator=(const HealthMonitor&) = delete;

    Sources sources;
    // Told on the main thread after each published change.
    std::function<void(const HealthReport&)> onReportChanged;
    // Told on the main thread after each published change, while the observation lasts (the
    // pages that show the report).
    NotificationObservation observeReport(NotificationCenter::Observer observer);

    void start();
    void stop();
    void refresh(bool appsChanged);
    const HealthReport& report() const { return m_report; }
    int checksStarted() const { return m_checksStarted; }

private:
    struct Snapshot
    {
        Shortcut talk;
        Shortcut toggle;
        Shortcut pasteLast;
        bool talkKeyEnabled;
        bool capturing;
        bool pasteLastTaken;
        std::optional<QString> fnTaker;
        bool appsChanged;
        std::function<bool()> microphoneReady;
        std::function<bool()> accessibilityOn;
    };
    HealthReport check(const Snapshot& snapshot);
    void publish(const HealthReport& report);

    Shortcuts& m_shortcuts;
    platform::Workspace& m_workspace;
    ShortcutConflicts m_conflicts;
    SerialQueue m_queue{"quillon.health"};
    HealthReport m_report;
    Timer m_timer;
    std::vector<NotificationObservation> m_observations;
    // The observers of the report, under one name of a centre of their own.
    NotificationCenter m_reportObservers;
    std::optional<int> m_workspaceObserver;
    bool m_inFlight = false;
    bool m_again = false;
    bool m_appsDirty = false;
    int m_checksStarted = 0;
    // Results coming back from the queue hold it weakly.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// What to tell the user when global keys cannot work in this session (a Wayland session); none
// when they can.
std::optional<QString> globalKeysNotice(const platform::InputEvents& events);

// The monitor in place: the application's (its services own it, built on first use) or a scoped
// one (ScopedBuiltOnUse<HealthMonitor>).
HealthMonitor& healthMonitor();

} // namespace quillon::input
