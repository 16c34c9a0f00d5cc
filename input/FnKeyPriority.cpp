// The priority keeping of the talk key's tap: once a second, when another process's tap that
// swallows fn sits ahead of ours, ours is made again (which puts it in front). An application
// that keeps coming back (ten times a minute) is named the fn taker instead, and fn presses that
// never reach us are watched for; two in a row tell the user once.
#include "input/FnKey.h"

#include "input/FnPriority.h"
#include "platform/DebugLog.h"
#include "platform/SessionEvents.h"
#include "services/TestBuild.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace quillon::input {

namespace {

constexpr Seconds kPriorityPeriod{1.0};
// Ten remakes within 60 s use up the allowance; the next time a tap is ahead, its owner may be
// named the taker.
constexpr double kReassertWindow = 60;
constexpr std::size_t kReassertsAllowed = 10;
constexpr double kTakerForgottenAfter = 90;
constexpr Seconds kMissedPressPeriod{0.25};
// One check can fall between the key going down and its event reaching the tap, so a single miss
// proves nothing.
constexpr int kMissedPressesBeforeNotice = 2;

void logFn(const QString& line)
{
    platform::debugLog(QStringLiteral("fn: ") + line);
}

qint64 ownPid()
{
    return QCoreApplication::applicationPid();
}

} // namespace

// installTap calls this after each remake, so the test for a running timer is what prevents a
// second timer and a second wake observer.
void FnKey::startPriorityWatch()
{
    if (m_priorityTimer.isActive())
        return;
    m_priorityTimer =
        Timer::repeating(mainExecutor(), kPriorityPeriod, [this] { checkPriority(); });
    m_wakeObserver =
        platform::sessionEvents().addObserver([this](platform::SessionEvents::Event event) {
            // The count begins anew after a wake, so remakes from before the sleep do not help to
            // name a taker.
            if (event == platform::SessionEvents::Event::DidWake)
                m_reasserts.clear();
        });
}

std::optional<platform::RunningApplication> FnKey::quittable(qint64 pid) const
{
    return quittableApp(pid, ownPid(), m_workspace.runningApplications(), processPath,
                        QDir::homePath());
}

// First refreshes or drops the known taker, then deals with the tap: nothing during a press, a
// remake while the allowance lasts, and after that naming the taker.
void FnKey::checkPriority()
{
    if (!m_tap || !hotkeyEnabled() || !m_shortcuts.talk().usesFunction()) {
        setTaker(std::nullopt);
        return;
    }
    // A capture is passing, so unlike the cases above it leaves the known taker in place.
    if (m_shortcuts.isCapturing())
        return;

    const auto running = m_workspace.runningApplications();
    // A process that is not among the running applications has no owner here, and frontTapBlocker
    // treats it as a blocker.
    const auto owner = [&](qint64 pid) -> std::optional<TapOwner> {
        for (const auto& application : running) {
            if (application.pid == pid)
                return TapOwner{application.bundleId, processPath(pid)};
        }
        return std::nullopt;
    };
    const auto blocker = frontTapBlocker(m_events.tapList(), ownPid(), owner);
    const double now = currentClock().uptime();

    if (m_fnTaker) {
        if (blocker) {
            // The tap may belong to a helper process, so the comparison uses the application
            // quittable finds for it and not the blocker's own pid.
            if (const auto app = quittable(*blocker); app && app->pid == m_fnTaker->pid)
                m_takerSeenAt = now;
        }
        const bool terminated = std::none_of(running.begin(), running.end(), [&](const auto& app) {
            return app.pid == m_fnTaker->pid;
        });
        // A living taker is forgotten only after more than 90 s without being seen ahead of us.
        if (terminated || now - m_takerSeenAt > kTakerForgottenAfter)
            setTaker(std::nullopt);
    }

    // Making the tap again in the middle of a press would lose its release.
    const bool fnHeld = (m_events.physicalModifierFlags() & modifier::kFunction) != 0;
    if (m_downAt || m_fnUp.swallowedDown || fnHeld || !blocker)
        return;

    std::erase_if(m_reasserts, [now](double at) { return at < now - kReassertWindow; });
    // With the allowance used up our tap stays behind. If the blocker is nothing the user can
    // quit, no taker is named, and remaking resumes once old times fall out of the window.
    if (m_reasserts.size() >= kReassertsAllowed) {
        if (!m_fnTaker) {
            if (auto app = quittable(*blocker)) {
                setTaker(std::move(app));
                m_takerSeenAt = now;
                startMissWatch();
            }
        }
        return;
    }
    m_reasserts.push_back(now);
    QString name = QStringLiteral("pid ") + QString::number(*blocker);
    for (const auto& application : running) {
        if (application.pid == *blocker && !application.localizedName.isEmpty())
            name = application.localizedName;
    }
    logFn(name + QStringLiteral("'s key tap was ahead of ours, moving ours back to the front"));
    // The old tap has to go first, because installTap returns at once while one exists. If no new
    // one can be made, start tries again and otherwise falls back to the monitor and the retry
    // timer.
    removeTap();
    if (!installTap())
        start();
}

// Naming the same pid again, or clearing when there is no taker, returns early, so onTakerChanged
// goes out only for a real change. It is posted rather than called, which keeps it out of the
// middle of checkPriority.
void FnKey::setTaker(std::optional<platform::RunningApplication> taker)
{
    if (taker) {
        if (m_fnTaker && m_fnTaker->pid == taker->pid)
            return;
        logFn((taker->localizedName.isEmpty() ? QStringLiteral("?") : taker->localizedName) +
              QStringLiteral(" keeps taking fn back"));
        m_fnTaker = std::move(taker);
    } else {
        if (!m_fnTaker)
            return;
        m_fnTaker.reset();
    }
    if (onTakerChanged)
        mainExecutor().post(onTakerChanged);
}

void FnKey::startMissWatch()
{
    if (m_missTimer.isActive())
        return;
    m_missTimer =
        Timer::repeating(mainExecutor(), kMissedPressPeriod, [this] { checkMissedPress(); });
}

// Runs every 0.25 s while a taker is known and the notice has not been shown; otherwise it cancels
// its own timer.
void FnKey::checkMissedPress()
{
    if (!m_fnTaker || m_takenNoticeShown) {
        m_missTimer.cancel();
        m_missStreak = 0;
        return;
    }
    const bool fnDown = (m_events.physicalModifierFlags() & modifier::kFunction) != 0;
    // The release may never reach the tap, so the flag follows the physical key. Left set, it
    // would hide the next missed press.
    if (!fnDown)
        m_fnSeenDown = false;
    const MissedPressFacts facts{
        .tapEnabled = m_tap.has_value(),
        .secureInput = m_events.secureInputEnabled(),
        .talkKeyEnabled = hotkeyEnabled(),
        .talkUsesFunction = m_shortcuts.talk().usesFunction(),
        .capturingOrYielded = m_shortcuts.isCapturing() || TestBuild::keysYielded(),
        .fnPhysicallyDown = fnDown,
        .fnSeenDown = m_fnSeenDown,
    };
    if (!isMissedPress(facts)) {
        m_missStreak = 0;
        return;
    }
    if (++m_missStreak < kMissedPressesBeforeNotice)
        return;
    m_missStreak = 0;
    m_takenNoticeShown = true;
    // A copy, so that the callback keeps a valid value even if m_fnTaker is reset while it runs.
    const platform::RunningApplication taker = *m_fnTaker;
    logFn(QStringLiteral("an fn press went to ") +
          (taker.localizedName.isEmpty() ? taker.bundleId : taker.localizedName) +
          QStringLiteral(" instead of us, telling the user"));
    if (onFnTaken)
        onFnTaken(taker);
}

} // namespace quillon::input
