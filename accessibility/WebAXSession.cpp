/*
 * Switches on accessibility support in other applications, remembers which switch was set in which
 * process, and takes the switches back later. prepare decides under m_lock and does the slow work
 * on the session's serial queue. restore takes back the fallback switch alone, restoreEverything
 * whatever was switched on. The maps and m_switched are guarded by m_lock because callers read
 * them from their own threads; timers, recording state and, once make has set it, the front
 * process belong to the queue. Fallback switches are also recorded in the settings, so that
 * restoreLeftovers can undo them in a later run.
 */
#include "accessibility/WebAXSession.h"

#include "core/BuiltOnUse.h"
#include "core/ScopedOverride.h"

#include "accessibility/AccessibilityConsent.h"
#include "accessibility/FocusProbe.h"
#include "accessibility/WebAccessibility.h"
#include "core/Clock.h"
#include "core/SharedResult.h"
#include "platform/Defaults.h"
#include "platform/Identity.h"
#include "platform/Process.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <utility>

namespace quillon {

namespace {

const QString kTurnedOnKey = QStringLiteral("webAXTurnedOn");
const QString kKeepMinutesKey = QStringLiteral("keepWebAXMinutes");
constexpr double kSwitchTimeout = 0.3;
constexpr double kSettlePollSeconds = 0.2;

double now()
{
    return currentClock().uptime();
}

// Sets one switch off in the process, within the switch time-out; the answer is not used. Once
// the user consented to the desktop's accessibility, its switch stays on.
void switchOff(qint64 pid, const QString& name)
{
    if (name == AX::webAccessibilitySwitch() && AX::accessibilityConsented())
        return;
    platform::AXElement application = AX::api().application(pid);
    application.setMessagingTimeout(kSwitchTimeout);
    AX::api().setAttribute(application, name, false);
}

// Accepts whole numbers only, since process ids are compared exactly: a stored 41.0 gives none.
std::optional<qint64> integerOf(const QVariant& value)
{
    if (!platform::Defaults::isNumber(value) || value.typeId() == QMetaType::Double ||
        value.typeId() == QMetaType::Float)
        return std::nullopt;
    return value.toLongLong();
}

// Entries that are not maps are left out, so they disappear from the settings at the next write.
QVariantList storedRecords()
{
    QVariantList records;
    for (const QVariant& entry :
         platform::settings()->array(kTurnedOnKey).value_or(QVariantList{})) {
        if (entry.typeId() == QMetaType::QVariantMap)
            records.append(entry);
    }
    return records;
}

// A record whose owner or pid is not a whole number matches no process.
bool ownerIs(const QVariantMap& record, qint64 owner, qint64 pid)
{
    return integerOf(record.value("owner")) == owner && integerOf(record.value("pid")) == pid;
}

std::optional<platform::RunningApplication> runningApplication(qint64 pid)
{
    for (const platform::RunningApplication& app : platform::workspace().runningApplications()) {
        if (app.pid == pid)
            return app;
    }
    return std::nullopt;
}

} // namespace

WebAXSession& WebAXSession::shared()
{
    if (WebAXSession* replacement = ScopedOverride<WebAXSession>::active())
        return *replacement;
    return BuiltOnUse<WebAXSession>::inPlace("web accessibility session");
}

std::shared_ptr<WebAXSession> WebAXSession::forThisProcess()
{
    return make(platform::process::currentPid());
}

// The session has to be owned by a shared_ptr before anything is posted, as the queued work
// reaches it through weak_from_this.
std::shared_ptr<WebAXSession> WebAXSession::make(qint64 ownPid)
{
    auto session = std::shared_ptr<WebAXSession>(new WebAXSession(ownPid));
    // The observer hears only of later activations, so the current front application is read once
    // here.
    if (const auto front = platform::workspace().frontApplication())
        session->m_frontPid = front->pid;
    std::weak_ptr<WebAXSession> weak = session;
    // Holds the session weakly; a strong pointer would keep it alive for as long as the observer
    // is registered, and the destructor that removes the observer would not run.
    session->m_activationObserver = platform::workspace().addObserver(
        [weak](platform::Workspace::Event event, const platform::RunningApplication& application) {
            if (event != platform::Workspace::Event::Activated)
                return;
            if (auto self = weak.lock())
                self->applicationActivated(application.pid > 0 ? std::optional(application.pid)
                                                               : std::nullopt);
        });
    return session;
}

WebAXSession::~WebAXSession()
{
    platform::workspace().removeObserver(m_activationObserver);
}

WebAXSession::WebAXSession(qint64 ownPid)
    : m_ownPid(ownPid)
    , m_queue(std::make_unique<SerialQueue>("vantrel.webax"))
{
}

// A missing or non-numeric setting gives the default. Negative values become 0, which makes the
// restore due at once.
double WebAXSession::keepMinutes()
{
    const QVariant stored = platform::settings()->object(kKeepMinutesKey);
    if (!platform::Defaults::isNumber(stored))
        return kDefaultKeepMinutes;
    return std::max(0.0, stored.toDouble());
}

// handledWithFallback is none for a process not yet handled. One handled without the fallback gets
// a second try when the fallback is now allowed and nothing was switched on; one handled with it
// does not.
bool WebAXSession::shouldSwitchOn(std::optional<bool> handledWithFallback, bool allowFallback,
                                  bool switchedOn)
{
    if (!handledWithFallback)
        return true;
    return allowFallback && !*handledWithFallback && !switchedOn;
}

void WebAXSession::prepare(qint64 pid, bool allowFallback)
{
    if (pid == m_ownPid)
        return;
    bool go = false;
    {
        // The decision and its bookkeeping share one lock, so two quick requests cannot both start
        // the same switch-on, and isSettling is already true when prepare returns.
        std::lock_guard lock(m_lock);
        const auto handled = m_handled.constFind(pid);
        go = shouldSwitchOn(handled == m_handled.cend() ? std::nullopt : std::optional(*handled),
                            allowFallback, m_turnedOn.contains(pid));
        if (go) {
            m_handled[pid] = allowFallback || (handled != m_handled.cend() && *handled);
            // A count and not a flag: a request with the fallback can be queued while one without
            // it is still waiting.
            m_pending[pid] += 1;
        }
    }
    std::weak_ptr<WebAXSession> weak = weak_from_this();
    // Posted even when there is nothing to switch on, because any request for another process also
    // has to stop the pending restore.
    m_queue->post([weak, pid, allowFallback, go] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_restoreWork)
            self->m_restoreWork->cancel();
        self->m_restoreWork.reset();
        // A request without the fallback leaves the fallback's own restore timer running.
        if (allowFallback) {
            if (self->m_euiWork)
                self->m_euiWork->cancel();
            self->m_euiWork.reset();
        }
        if (!go)
            return;
        // Called without the lock: it talks to another process and may take long, and isSettling
        // must not wait for it.
        const AX::WebAccessibilityTurnOn turned = AX::turnOnWebAccessibility(pid, allowFallback);
        const std::optional<QString>& name = turned.switchedOn;
        {
            std::lock_guard lock(self->m_lock);
            // The entry goes away with the last request instead of staying at 0, since other
            // methods test it with contains.
            if (self->m_pending.value(pid) > 1)
                self->m_pending[pid] -= 1;
            else
                self->m_pending.remove(pid);
            if (name) {
                self->m_turnedOn.insert(pid, *name);
                self->m_enabledAt.insert(pid, now());
            }
            // An application that could not be reached was not handled: the next request tries
            // again, and finds it once it is back.
            if (turned.applicationGone && !self->m_pending.contains(pid))
                self->m_handled.remove(pid);
            // Wakes everyone waiting on the old result and leaves a fresh one for the next
            // switch-on. It is shared by all processes, so a woken caller has to check its own pid
            // again.
            std::exchange(self->m_switched, std::make_shared<SharedResult<void>>())->succeed();
        }
        // Only the fallback switch is recorded for a later run.
        if (name == AX::fallbackSwitch())
            self->rememberTurnedOn(pid);
    });
}

// True from the request until kSettlingSeconds after the switch was set. If nothing was switched
// on, it ends with the last pending request.
bool WebAXSession::isSettling(qint64 pid) const
{
    std::lock_guard lock(m_lock);
    if (m_pending.contains(pid))
        return true;
    const auto enabled = m_enabledAt.constFind(pid);
    return enabled != m_enabledAt.cend() && now() - *enabled < kSettlingSeconds;
}

// True only when the probe answered true. False covers an application that is not settling, the
// time limit, and a probe that answers none to give up. The probe runs on the caller's thread
// without the lock.
bool WebAXSession::waitUntilSettled(qint64 pid, double limit,
                                    const std::function<std::optional<bool>()>& probe)
{
    const double deadline = now() + limit;
    while (true) {
        // Checked before the first wait, so an application that is not settling costs no delay and
        // no probe.
        if (!isSettling(pid) || now() >= deadline)
            return false;
        std::shared_ptr<SharedResult<void>> switched;
        {
            // Copied under the lock because prepare replaces the pointer; the copy keeps the old
            // result alive while waiting.
            std::lock_guard lock(m_lock);
            switched = m_switched;
        }
        // A poll interval at most; less when a switch-on ends meanwhile.
        switched->waitUntil(std::min(deadline, now() + kSettlePollSeconds));
        const std::optional<bool> answer = probe();
        if (!answer)
            return false;
        if (*answer)
            return true;
    }
}

void WebAXSession::noteFrontApp(std::optional<qint64> pid)
{
    std::weak_ptr<WebAXSession> weak = weak_from_this();
    m_queue->post([weak, pid] {
        auto self = weak.lock();
        if (!self)
            return;
        // Without a pid the last known front application keeps its switch. With neither, restore
        // is skipped, since a call without a pid to keep would take the fallback from every
        // application.
        const std::optional<qint64> keep = pid ? pid : self->m_frontPid;
        if (keep)
            self->restore(keep);
        self->m_euiArmed = false;
        // While this is set, scheduleRestore starts no timers and activations restore nothing.
        self->m_recording = true;
        self->m_euiFloor.reset();
        for (std::optional<TimerHandle>* work : {&self->m_restoreWork, &self->m_euiWork}) {
            if (*work)
                (*work)->cancel();
            work->reset();
        }
    });
}

void WebAXSession::setRecording(bool active)
{
    std::weak_ptr<WebAXSession> weak = weak_from_this();
    m_queue->post([weak, active] {
        if (auto self = weak.lock()) {
            // Cleared for both values, or the scheduleRestore posted below would return early. The
            // queue is serial, so that call also sees the new floor.
            self->m_recording = false;
            self->m_euiFloor =
                active ? std::optional<double>(now() + kRecordingFloorSeconds) : std::nullopt;
        }
    });
    scheduleRestore(true);
}

void WebAXSession::scheduleRestore(bool armFallback)
{
    // The setting is read on the caller's thread, before the work is queued.
    const double minutes = keepMinutes();
    std::weak_ptr<WebAXSession> weak = weak_from_this();
    m_queue->post([weak, minutes, armFallback] {
        auto self = weak.lock();
        if (!self || self->m_recording)
            return;
        // Each call replaces the timer and so pushes the restore back by the full time.
        if (self->m_restoreWork)
            self->m_restoreWork->cancel();
        self->m_restoreWork = self->m_queue->postAfter(Seconds(minutes * 60), [weak] {
            if (auto session = weak.lock())
                session->restoreEverything();
        });
        if (!armFallback)
            return;
        if (self->m_euiWork)
            self->m_euiWork->cancel();
        const double untilFloor = self->m_euiFloor ? *self->m_euiFloor - now() : 0;
        // The later moment wins. A floor already past gives a negative number and leaves the usual
        // delay.
        const double delay = std::max(kFallbackRestoreSeconds, untilFloor);
        self->m_euiWork = self->m_queue->postAfter(Seconds(delay), [weak] {
            if (auto session = weak.lock())
                session->restore(std::nullopt);
        });
    });
}

void WebAXSession::dictationFinished()
{
    // Three steps run in this order on the queue: the floor is dropped, the timers are set without
    // it, then restoring on activation is armed. Scheduling first would still wait for the old
    // floor.
    std::weak_ptr<WebAXSession> weak = weak_from_this();
    m_queue->post([weak] {
        if (auto self = weak.lock())
            self->m_euiFloor.reset();
    });
    scheduleRestore(true);
    m_queue->post([weak] {
        auto self = weak.lock();
        if (!self || self->m_recording)
            return;
        // From now on each activation with a known pid takes the fallback from the other
        // applications, until noteFrontApp disarms it.
        self->m_euiArmed = true;
        if (self->m_frontPid)
            self->restore(self->m_frontPid);
    });
}

void WebAXSession::applicationActivated(std::optional<qint64> pid)
{
    std::weak_ptr<WebAXSession> weak = weak_from_this();
    m_queue->post([weak, pid] {
        auto self = weak.lock();
        if (!self)
            return;
        // Recorded even when it is none or nothing is armed, as noteFrontApp and dictationFinished
        // use it later.
        self->m_frontPid = pid;
        if (self->m_euiArmed && pid && !self->m_recording)
            self->restore(pid);
    });
}

// Takes the fallback switch from each process but keep; a keep of none differs from every pid, so
// all are picked. Other switches stay until restoreEverything.
void WebAXSession::restore(std::optional<qint64> keep)
{
    // Collected first, because removing entries while walking the hash would invalidate the
    // iterator.
    std::vector<qint64> picks;
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_turnedOn.cbegin(); it != m_turnedOn.cend(); ++it) {
            if (it.value() == AX::fallbackSwitch() && it.key() != keep)
                picks.push_back(it.key());
        }
        for (qint64 pick : picks) {
            m_turnedOn.remove(pick);
            m_enabledAt.remove(pick);
            // Lets the next prepare switch the process on again. With a request still pending the
            // entry stays, as that request's work is yet to run.
            if (!m_pending.contains(pick))
                m_handled.remove(pick);
        }
    }
    // A screen reader may depend on the switches, so they stay on while one runs. The records are
    // dropped all the same, and this session no longer counts them as its own.
    const bool screenReader = AX::api().screenReaderRunning();
    for (qint64 pick : picks) {
        if (!screenReader)
            switchOff(pick, AX::fallbackSwitch());
        forgetTurnedOn(pick);
    }
    if (!keep)
        m_euiWork.reset();
}

void WebAXSession::restoreEverything()
{
    QHash<qint64, QString> taken;
    {
        std::lock_guard lock(m_lock);
        // Moves the entries out under the lock, so that the slow calls to other processes can run
        // without it.
        taken.swap(m_turnedOn);
        for (auto it = m_handled.begin(); it != m_handled.end();) {
            if (m_pending.contains(it.key()))
                ++it;
            else
                it = m_handled.erase(it);
        }
        m_enabledAt.clear();
    }
    const bool screenReader = AX::api().screenReaderRunning();
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        if (!screenReader)
            switchOff(it.key(), it.value());
        forgetTurnedOn(it.key());
    }
    m_restoreWork.reset();
    // Everything is off by now, so the separate fallback restore has nothing left to do.
    if (m_euiWork)
        m_euiWork->cancel();
    m_euiWork.reset();
}

// Blocks the caller for up to limit seconds. Called on the session's own queue it would wait out
// the whole limit, since the posted work could not start.
void WebAXSession::restoreAll(double limit)
{
    // Shared with the posted work, which may finish after the caller has given up waiting.
    auto restored = std::make_shared<SharedResult<void>>();
    std::weak_ptr<WebAXSession> weak = weak_from_this();
    m_queue->post([weak, restored] {
        if (auto self = weak.lock())
            self->restoreEverything();
        restored->succeed();
    });
    restored->waitUntil(currentClock().uptime() + limit);
}

void WebAXSession::rememberTurnedOn(qint64 pid)
{
    QVariantMap record{{"owner", m_ownPid}, {"pid", pid}, {"attr", AX::fallbackSwitch()}};
    if (const QString own = platform::applicationIdentifier(); !own.isEmpty())
        record.insert("ownerBundle", own);
    // The launch time and bundle let restoreLeftovers tell this process from a later one that was
    // given the same pid.
    if (const auto app = runningApplication(pid)) {
        if (app->launchDate)
            record.insert("launch", *app->launchDate);
        if (!app->bundleId.isEmpty())
            record.insert("bundle", app->bundleId);
    }
    QVariantList records;
    for (const QVariant& entry : storedRecords()) {
        // Replaces this session's older record for the pid; those of other owners are carried
        // over.
        if (!ownerIs(entry.toMap(), m_ownPid, pid))
            records.append(entry);
    }
    records.append(record);
    platform::settings()->setObject(kTurnedOnKey, records);
}

void WebAXSession::forgetTurnedOn(qint64 pid)
{
    const QVariantList stored = storedRecords();
    QVariantList kept;
    for (const QVariant& entry : stored) {
        if (!ownerIs(entry.toMap(), m_ownPid, pid))
            kept.append(entry);
    }
    // Skips the write when no record matched, as is the case for switches other than the fallback.
    if (kept.size() != stored.size())
        platform::settings()->setObject(kTurnedOnKey, kept);
}

// Goes through the records of earlier runs: each is kept, dropped, or acted on and then dropped.
// Records with this process's own pid as owner count as left over too, so it belongs before the
// first prepare that may set the fallback.
void WebAXSession::restoreLeftovers()
{
    std::weak_ptr<WebAXSession> weak = weak_from_this();
    m_queue->post([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        const bool screenReader = AX::api().screenReaderRunning();
        QVariantList kept;
        for (const QVariant& entry : storedRecords()) {
            const QVariantMap record = entry.toMap();
            const std::optional<qint64> owner = integerOf(record.value("owner"));
            const std::optional<qint64> pid = integerOf(record.value("pid"));
            const QVariant attr = record.value("attr");
            if (!owner || !pid || attr.typeId() != QMetaType::QString ||
                attr.toString() != AX::fallbackSwitch())
                continue;
            const QVariant ownerBundle = record.value("ownerBundle");
            // A live pid alone proves nothing, as it may have been reused; the bundle has to match
            // as well before the record is left to its owner.
            if (*owner != self->m_ownPid && ownerBundle.typeId() == QMetaType::QString &&
                platform::process::probe(*owner) == platform::process::Liveness::Alive) {
                const auto ownerApp = runningApplication(*owner);
                if (ownerApp && ownerApp->bundleId == ownerBundle.toString()) {
                    kept.append(entry); // another live instance owns it
                    continue;
                }
            }
            // The switch stays on for the screen reader and the record is dropped.
            if (screenReader)
                continue;
            const auto app = runningApplication(*pid);
            if (!app)
                continue;
            const QVariant bundle = record.value("bundle");
            const std::optional<QString> storedBundle = bundle.typeId() == QMetaType::QString
                                                            ? std::optional(bundle.toString())
                                                            : std::nullopt;
            const std::optional<QString> appBundle =
                app->bundleId.isEmpty() ? std::nullopt : std::optional(app->bundleId);
            // Two missing bundles count as equal; one missing and one present do not.
            if (storedBundle != appBundle)
                continue;
            const QVariant launch = record.value("launch");
            if (!AX::sameMoment(platform::Defaults::isNumber(launch)
                                    ? std::optional(launch.toDouble())
                                    : std::nullopt,
                                app->launchDate))
                continue; // the process id now names another launch
            // Without the accessibility permission the switch cannot be set, so the record waits
            // for a later run.
            if (!AX::isProcessTrusted()) {
                kept.append(entry);
                continue;
            }
            switchOff(*pid, AX::fallbackSwitch());
        }
        // Written once at the end, which also clears out malformed records and those of
        // applications no longer running.
        platform::settings()->setObject(kTurnedOnKey, kept);
    });
}

std::optional<QString> WebAXSession::turnedOn(qint64 pid) const
{
    std::lock_guard lock(m_lock);
    if (!m_turnedOn.contains(pid))
        return std::nullopt;
    return m_turnedOn.value(pid);
}

} // namespace quillon
