#pragma once
// The life cycle of the web-accessibility switches this program turns on in browser-like
// applications: on per process when a dictation, the paste path or the pointer needs web fields;
// off again after each dictation, when the user moves to another application, on two timers,
// everything at termination, and after a crash at the next launch from the "webAXTurnedOn"
// record. Writes, timers and restores run on the serial queue "vantrel.webax"; the per-process
// maps are guarded by one lock that is never held across an accessibility call.

#include "core/Executor.h"
#include "core/SharedResult.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace quillon {

class WebAXSession : public std::enable_shared_from_this<WebAXSession>
{
public:
    static constexpr double kSettlingSeconds = 4.0;
    static constexpr double kRecordingFloorSeconds = 600;
    static constexpr double kFallbackRestoreSeconds = 60;
    static constexpr double kDefaultKeepMinutes = 10;

    // A test's ScopedOverride<WebAXSession>, else the session in place: the application's (its
    // services own it, built on first use) or a scoped one (ScopedBuiltOnUse<WebAXSession>).
    static WebAXSession& shared();
    // A session of its own (tests), with this process id as its own.
    static std::shared_ptr<WebAXSession> make(qint64 ownPid);
    // A session whose own process is this one: what the owner of the one in place builds.
    static std::shared_ptr<WebAXSession> forThisProcess();
    // Stops hearing the workspace's activations.
    ~WebAXSession();
    WebAXSession(const WebAXSession&) = delete;
    WebAXSession& operator=(const WebAXSession&) = delete;

    void prepare(qint64 pid, bool allowFallback);
    // Whether a request switches a process on now: never handled before (no record), or the
    // fallback switch allowed now where it was not before and nothing is on.
    static bool shouldSwitchOn(std::optional<bool> handledWithFallback, bool allowFallback,
                               bool switchedOn);
    void noteFrontApp(std::optional<qint64> pid);
    void setRecording(bool active);
    void scheduleRestore(bool armFallback);
    void dictationFinished();

    // Takes the lock itself; callers must not hold it.
    bool isSettling(qint64 pid) const;
    // Polls every 0.2 s on the calling thread (diagnostics only).
    bool waitUntilSettled(qint64 pid, double limit,
                          const std::function<std::optional<bool>()>& probe);
    // Blocks for at most the limit; the restore goes on in the background past it.
    void restoreAll(double limit);
    void restoreLeftovers();

    // The switch this program turned on in the process, if any (diagnostics and tests).
    std::optional<QString> turnedOn(qint64 pid) const;
    Executor& queue() { return *m_queue; }

private:
    explicit WebAXSession(qint64 ownPid);
    // The workspace's activation of an application: the front application it keeps, and the
    // fallback switch restored everywhere else once a dictation armed it.
    void applicationActivated(std::optional<qint64> pid);
    void restore(std::optional<qint64> keep);
    void restoreEverything();
    void rememberTurnedOn(qint64 pid);
    void forgetTurnedOn(qint64 pid);
    static double keepMinutes();

    const qint64 m_ownPid;
    std::unique_ptr<Executor> m_queue;
    // The workspace's token for the activation observer; set once at creation.
    int m_activationObserver = 0;

    // Only on m_queue.
    std::optional<TimerHandle> m_restoreWork;
    std::optional<TimerHandle> m_euiWork;
    bool m_euiArmed = false;
    bool m_recording = false;
    std::optional<double> m_euiFloor; // uptime
    std::optional<qint64> m_frontPid;

    mutable std::mutex m_lock; // guards the four maps and m_switched below
    QHash<qint64, bool> m_handled;
    QHash<qint64, int> m_pending;
    QHash<qint64, QString> m_turnedOn;
    QHash<qint64, double> m_enabledAt; // uptime
    // Settled as a switch-on ends, then replaced, so a wait for settling looks again at once.
    std::shared_ptr<SharedResult<void>> m_switched = std::make_shared<SharedResult<void>>();
};

} // namespace quillon
