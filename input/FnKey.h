#pragma once
// The talk key: one system-wide key tap turns presses of the talk shortcut into requests to start
// and stop a dictation. A quick tap starts a hands-free recording, a hold records until the
// release, a press during a recording stops it at the release, and a press that turns into a key
// combination does nothing. Only the events of the talk shortcut are swallowed, and an fn
// release only when its press was. The keystrokes this program posts count for nothing. Where the
// desktop counts any input during the hold as a chord with the talk key (Right Ctrl on Linux), a
// key, button or wheel after the start drops the recording the press began. Without a
// tap, watch-only monitors stand in and the tap is retried every 3 s. The priority keeping over
// other applications' taps is FnKeyPriority.cpp. Main thread only.

#include "core/Clock.h"
#include "core/Timer.h"
#include "input/Shortcuts.h"
#include "platform/InputEvents.h"
#include "platform/Workspace.h"
#include "services/Notifications.h"

#include <functional>
#include <optional>
#include <vector>

namespace quillon::input {

class FnKey
{
public:
    // An fn release is swallowed only when its press was: a press that reached the system is
    // always followed by its release.
    struct FnUpRule
    {
        bool swallowedDown = false;
        // The verdict for an fn event the decision answered `swallow` for.
        bool apply(bool fnWentDown, bool swallow);
    };

    explicit FnKey(Shortcuts& shortcuts = input::shortcuts(),
                   platform::Workspace& workspace = platform::workspace());
    ~FnKey();
    FnKey(const FnKey&) = delete;
    FnKey& operator=(const FnKey&) = delete;

    // Set before start(); called on the main thread and must return promptly.
    std::function<void()> onStart = [] {};
    std::function<void()> onStop = [] {};
    std::function<void(bool down, double heldSeconds)> onPress;
    // While this holds, presses are only reported (onPress): none starts a dictation.
    std::function<bool()> practiceOnly = [] { return false; };
    std::function<bool()> isRecording = [] { return false; };
    // The press that started the dictation under way turned out to be a chord with other input
    // (where the desktop counts any input during the hold as one): the dictation is dropped.
    std::function<void()> onDiscard = [] {};
    // A Return or keypad Enter went down, whatever the modifiers (the correction learner's cue).
    std::function<void()> onReturnPressed;
    // Another application keeps taking fn: the fn-taken notice (the pill shows it).
    std::function<void(const platform::RunningApplication& taker)> onFnTaken;
    // The fn taker changed (the health monitor checks again).
    std::function<void()> onTakerChanged;

    // The setting "fnHotkey": true when absent or not a Boolean. It switches the talk shortcut
    // in every form.
    static bool hotkeyEnabled();

    void start();
    bool installTap();
    void removeTap();
    // The decision for one key event: true when it belongs to the talk shortcut.
    bool handle(const platform::KeyEvent& event);
    platform::TapVerdict tapCallback(const platform::KeyEvent& event);

    bool hasTap() const { return m_tap.has_value(); }
    // The talk shortcut is down: a press was accepted and not yet released.
    bool held() const { return m_downAt.has_value(); }
    bool watchesOnly() const { return !m_monitors.empty(); }
    // When a Return without Shift or Option last went down.
    std::optional<WallTime> lastReturnAt() const { return m_lastReturnAt; }

    // Priority keeping (FnKeyPriority.cpp).
    void checkPriority();
    void checkMissedPress();
    const std::optional<platform::RunningApplication>& fnTaker() const { return m_fnTaker; }
    bool takenNoticeShown() const { return m_takenNoticeShown; }
    std::size_t recentReassertCount() const { return m_reasserts.size(); }

private:
    void press(double delay);
    void release();
    void fireStart();
    void cancelCombo();
    enum class OtherInput { key, pointer };
    // Another key, a button or the wheel while the talk key is held, by the desktop's rule.
    void otherInputDuringHold(OtherInput input);
    void pointerEvent(const platform::PointerEvent& event);
    bool startPending() const { return m_downAt && !m_startedByThisPress; }
    bool keysStandStill() const;
    // What the tap may swallow: the talk shortcut's key, or fn; nothing while the talk key is off,
    // a capture runs or the keys are yielded.
    void updateClaims();
    void retryInstall();

    void startPriorityWatch();
    void setTaker(std::optional<platform::RunningApplication> taker);
    std::optional<platform::RunningApplication> quittable(qint64 pid) const;
    void startMissWatch();

    Shortcuts& m_shortcuts;
    platform::InputEvents& m_events;
    platform::Workspace& m_workspace;

    std::optional<int> m_tap;
    std::vector<int> m_monitors;
    std::optional<int> m_pointerMonitor;
    Timer m_retryTimer;
    std::vector<NotificationObservation> m_observations;

    // The press.
    std::optional<double> m_downAt;
    bool m_combo = false;
    bool m_wasRecording = false;
    bool m_startedByThisPress = false;
    Timer m_startWork;
    FnUpRule m_fnUp;
    bool m_fnSeenDown = false;
    std::optional<WallTime> m_lastReturnAt;

    // Priority keeping.
    Timer m_priorityTimer;
    std::optional<int> m_wakeObserver;
    std::vector<double> m_reasserts;
    Timer m_missTimer;
    int m_missStreak = 0;
    std::optional<platform::RunningApplication> m_fnTaker;
    double m_takerSeenAt = 0;
    bool m_takenNoticeShown = false;
};

} // namespace quillon::input
