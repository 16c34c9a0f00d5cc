#pragma once
// Moments when a secret store refused earlier may answer again: the screen was unlocked, the
// machine woke, or the user's session became active again; the screen saver starting, when
// the floating windows step aside; and whether the screen is locked now.

#include "platform/Facility.h"
#include <functional>

namespace quillon::platform {

class SessionEvents
{
public:
    // ScreenUnlocked is also the screen saver's end.
    enum class Event { ScreenUnlocked, DidWake, SessionBecameActive, ScreenSaverStarted };
    // Observers are called on the main executor.
    using Observer = std::function<void(Event)>;

    virtual ~SessionEvents() = default;
    virtual int addObserver(Observer observer) = 0;
    virtual void removeObserver(int token) = 0;

    // Whether the screen is locked now, told to `done` on the main executor within
    // kScreenLockAnswerLimit: locked when the desktop says so, unlocked when it says not or does
    // not answer in time. Never waits for the desktop; call it on the main thread.
    using LockAnswer = std::function<void(bool locked)>;
    virtual void readScreenLocked(LockAnswer done) = 0;
};

inline constexpr int kScreenLockAnswerLimitMs = 1'000;

// The session events of the selected desktop.
SessionEvents& sessionEvents();

// Test hook: puts an event source in place for one scope.
using ScopedSessionEvents = ScopedFacility<SessionEvents>;

} // namespace quillon::platform
