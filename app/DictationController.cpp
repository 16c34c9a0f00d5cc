/*
 * Drives one dictation from the talk key to its end and carries the user's requests to stop,
 * cancel, restore, paste again or quit. Entry points look at m_state.phase first and then act,
 * leave a flag for the start under way, or do nothing. Phase changes go through changeState, which
 * redraws the status item and pill and, once an ending was asked for, quits at idle. Longer work
 * runs as coroutines on the main executor, so a phase is set before the first wait to turn away
 * requests that arrive meanwhile.
 */
#include "app/DictationController.h"

#include "core/Files.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace quillon::app {

namespace {

// After a dictation the program still counts as busy for this long, so that an account prompt
// or an update does not pop up while the user looks at the result.
constexpr double kBusyAfterIdleSeconds = 20.0;
// The notices at launch: what an earlier run or the settings file left to know.
constexpr double kLaunchNoticeSeconds = 10.0;
constexpr double kCancelledDoneSeconds = 1.5;
// Must equal the constant of the same name in app/DictationFinish.cpp: the notice is put up there
// under this tag, and refreshPill drops it here by the same tag.
constexpr std::int64_t kMissedPasteTag = 39511;
// pasteLast waits for the paste-last keys to be released: at most this many checks, 50 ms apart.
constexpr int kModifierChecks = 30;
// 30 checks of 0.05 s make a wait of about 1.5 s at most.
constexpr double kModifierCheckInterval = 0.05;

} // namespace

QString phaseName(DictationPhase phase)
{
    switch (phase) {
    case DictationPhase::idle:
        return QStringLiteral("idle");
    case DictationPhase::starting:
        return QStringLiteral("starting");
    case DictationPhase::recording:
        return QStringLiteral("recording");
    case DictationPhase::stopping:
        return QStringLiteral("stopping");
    case DictationPhase::processing:
        return QStringLiteral("processing");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new phase is not handled.
    return {};
}

DictationController::DictationController(ControllerPorts ports)
    : m_ports(std::move(ports))
{
}

DictationController::~DictationController() = default;

// The new state is stored before the two redraws because refreshPill reads m_state.
void DictationController::changeState(DictationState next)
{
    m_state = std::move(next);
    refreshStatusItem();
    refreshPill();
    // isBusy counts its 20 seconds from here; a change from one processing text to the next also
    // restarts the count.
    m_stateChangedAt = currentClock().uptime();
    // Posted, so the ending that went back to idle writes its records first.
    if (m_ending && m_state.phase == DictationPhase::idle)
        mainExecutor().post([self = weak()] {
            if (auto controller = self.lock())
                controller->m_ports.desktop->quitApplication();
        });
}

// Starts a dictation from idle and stops one that is recording; in the three phases between, it
// only beeps. The checks that can refuse a start come before changeState, so a refused press
// leaves the phase untouched.
void DictationController::toggle()
{
    // Ending: the dictation under way is being finished, and no other begins.
    if (m_ending)
        return;
    const DictationPhase phase = m_state.phase;
    if (phase == DictationPhase::recording) {
        spawn(mainExecutor(), stopRecording());
        return;
    }
    if (phase != DictationPhase::idle) {
        m_ports.desktop->beep();
        return;
    }
    AccountPort& account = *m_ports.account;
    // Not being signed in blocks the start only while the sign-in service can be reached. With the
    // service down the dictation goes ahead, and the notice is shown once in the controller's
    // life.
    if (featureAccountEnabled() && !account.signedIn()) {
        if (!account.signInServiceDown()) {
            m_ports.onboarding->promptSignIn();
            spawn(mainExecutor(), account.probeSignIn());
            m_ports.desktop->beep();
            return;
        }
        account.probeIfDue();
        if (!m_signInLaterShown) {
            m_signInLaterShown = true;
            PillNotice notice;
            // The cloud is still tried while the sign-in service is down: the notice promises
            // the device only when the device is what transcribes.
            const bool onDevice = !m_ports.speech->cloudAllowed() && m_ports.speech->localReady();
            notice.text = L(onDevice ? QStringLiteral("account.signInLater")
                                     : QStringLiteral("account.signInUnavailable"));
            notice.actionTitle = L("account.signIn");
            notice.icon = QStringLiteral("person.crop.circle.badge.exclamationmark");
            notice.lifetime = kNoteSeconds;
            notice.holdOnHover = true;
            notice.action = [self = weak()]() -> std::optional<QString> {
                if (auto controller = self.lock()) {
                    controller->m_ports.onboarding->promptSignIn();
                    spawn(mainExecutor(), controller->m_ports.account->probeSignIn());
                }
                return std::nullopt;
            };
            m_ports.pill->showNotice(std::move(notice));
        }
    }
    // A modal window waits for an answer, so it is brought forward and no dictation starts behind
    // it.
    if (m_ports.desktop->showsModalWindow()) {
        m_ports.desktop->bringModalWindowForward();
        m_ports.desktop->beep();
        return;
    }
    account.checkIfStale(120);
    const std::optional<QPointF> point = m_ports.desktop->pointerPosition();
    // Both requests are cleared before the phase becomes starting, since stopRequest,
    // cancelRequest and discardRequest set them in that phase. One left from an earlier start
    // would otherwise end this one.
    m_stopWhenStarted = false;
    m_cancelWhenStarted.reset();
    changeState(DictationState::starting());
    m_keyDownAt = currentClock().hostTime();

    const std::optional<FrontApplication> front = m_ports.desktop->frontApplication();
    AccessibilityPort& ax = *m_ports.accessibility;
    ax.noteFrontApp(front ? std::optional<qint64>(front->pid) : std::nullopt);
    if (ax.trusted()) {
        if (front)
            ax.prepare(front->pid, true);
        for (qint64 pid : ax.windowPids())
            ax.prepare(pid, false);
    }
    // Cleared even if no new read begins, so that this dictation cannot take up the screen context
    // of the one before.
    m_keyDownContext.reset();
    if (front && m_ports.speech->cloudAllowed())
        m_keyDownContext = ax.startScreenContext(*front, currentClock().hostTime());
    spawn(mainExecutor(), startRecording(point));
}

// Unlike toggle, does nothing outside idle, so a repeated start request neither stops a recording
// nor beeps.
void DictationController::startRequest()
{
    if (m_state.phase == DictationPhase::idle)
        toggle();
}

// A start cannot be stopped halfway: during starting the wish is only noted, and during recording
// toggle does the stopping. Other phases ignore it.
void DictationController::stopRequest()
{
    if (m_state.phase == DictationPhase::starting)
        m_stopWhenStarted = true;
    else if (m_state.phase == DictationPhase::recording)
        toggle();
}

// During starting the ending is noted for later, and the last request wins: a discard after a
// cancel overwrites restorable with discarded.
void DictationController::cancelRequest()
{
    if (m_state.phase == DictationPhase::starting)
        m_cancelWhenStarted = CancelEnding::restorable;
    else if (m_state.phase == DictationPhase::recording)
        spawn(mainExecutor(), cancelRecording());
}

void DictationController::discardRequest()
{
    if (m_state.phase == DictationPhase::starting)
        m_cancelWhenStarted = CancelEnding::discarded;
    else if (m_state.phase == DictationPhase::recording)
        spawn(mainExecutor(), cancelRecording(CancelEnding::discarded));
}

bool DictationController::isRecordingForKeys() const
{
    return m_state.phase == DictationPhase::starting || m_state.phase == DictationPhase::recording;
}

bool DictationController::isBusyForNudge() const
{
    return m_state.phase != DictationPhase::idle;
}

// Busy covers a running dictation, a result card still on view, and the time just after a change.
// With the last change at uptime 100 and no card, idle counts as busy until 120.
bool DictationController::isBusy() const
{
    if (m_state.phase != DictationPhase::idle)
        return true;
    if (m_ports.pill->resultCardVisible())
        return true;
    return currentClock().uptime() - m_stateChangedAt < kBusyAfterIdleSeconds;
}

// The change is posted, so the phase is still the old one when this returns.
void DictationController::setProcessing(const QString& text)
{
    mainExecutor().post([self = weak(), text] {
        if (auto controller = self.lock())
            controller->changeState(DictationState::processing(text));
    });
}

// Dropped unless idle, so that a note does not cover the display of a dictation under way.
void DictationController::showNote(const QString& text)
{
    if (m_state.phase == DictationPhase::idle)
        m_ports.pill->showDone(text, kNoteSeconds);
}

void DictationController::tellRecovered(std::function<void()> told)
{
    // What happened and the remedy, in the pill's two lines in every language.
    PillNotice notice = warningWithView(L("out.recoveredNotice"), L("out.recoveredShort"),
                                        kLaunchNoticeSeconds, showHome());
    notice.holdOnHover = true;
    // The wait starts when the notice appears, not when it is handed over, so time spent queued
    // behind another notice does not count as shown.
    notice.onShow = [told = std::move(told)] {
        mainExecutor().postAfter(Seconds(kLaunchNoticeSeconds), told);
    };
    m_ports.pill->showNotice(std::move(notice));
}

void DictationController::tellUnusableSettings(const platform::UnusableSettingsFile& file)
{
    // The folder that holds both files, in the desktop's file manager.
    const QString folder = QFileInfo(file.changesKeptIn).absolutePath();
    PillNotice notice = warningWithView(
        L("out.settingsUnusable", {QDir::toNativeSeparators(file.changesKeptIn)}),
        L("out.settingsUnusableShort"), kLaunchNoticeSeconds, [self = weak(), folder] {
            if (auto controller = self.lock())
                controller->m_ports.desktop->openAddress(QUrl::fromLocalFile(folder).toString());
        });
    notice.holdOnHover = true;
    m_ports.pill->showNotice(std::move(notice));
}

// Callers add holdOnHover or urgent to the returned notice themselves. The view must not be empty,
// as calling an empty std::function throws.
PillNotice DictationController::warningWithView(QString text, QString shorterText,
                                                double lifetime, std::function<void()> view)
{
    PillNotice notice;
    notice.text = std::move(text);
    notice.wrap = true;
    notice.shorterText = std::move(shorterText);
    notice.actionTitle = L("out.view");
    notice.action = [view = std::move(view)]() -> std::optional<QString> {
        view();
        return L("out.opened");
    };
    notice.icon = QStringLiteral("exclamationmark.triangle.fill");
    notice.lifetime = lifetime;
    return notice;
}

// Holds the controller weakly because the notice that carries the function may outlive it; the
// click then does nothing.
std::function<void()> DictationController::showHome()
{
    return [self = weak()] {
        if (auto controller = self.lock())
            controller->m_ports.windows->showMain(MainPage::home);
    };
}

void DictationController::refreshPill()
{
    KeysPort& keys = *m_ports.keys;
    PillPort& pill = *m_ports.pill;
    if (keys.fnHotkeyEnabled() && m_ports.accessibility->trusted())
        pill.setHint(L("pill.hint.fn", {keys.talkShortcutText()}));
    else
        pill.setHint(L("pill.hint.key", {keys.toggleShortcutText()}));

    switch (m_state.phase) {
    case DictationPhase::processing:
        pill.setPhase(PillPhase::processing, m_state.progress);
        break;
    case DictationPhase::stopping:
        pill.setPhase(PillPhase::processing, L("pill.saving"));
        break;
    case DictationPhase::recording:
        pill.setPhase(PillPhase::recording);
        break;
    case DictationPhase::starting:
        // A new dictation makes the last one's missed-paste notice out of date, so it goes before
        // the pill shows starting.
        m_ports.paste->newRecordingStarting();
        pill.dropNotice(kMissedPasteTag);
        pill.setPhase(PillPhase::starting);
        break;
    case DictationPhase::idle:
        // A done label is left to run out by itself; setting idle over it would cut the outcome
        // short, for instance when a setting changes.
        if (pill.phase() != PillPhase::done)
            pill.setPhase(PillPhase::idle);
        break;
    }
}

// The tracker exists only around a recording, hence the check; the two redraws are done in any
// phase.
void DictationController::settingsChanged()
{
    if (m_tracker)
        m_tracker->refresh();
    refreshStatusItem();
    refreshPill();
}

// Needs the recording phase with recorder, tracker and folder in place. Moving to stopping before
// the first wait makes a second cancel return at this check. The end depends on the request and on
// whether a video file exists.
Task<void> DictationController::cancelRecording(CancelEnding ending)
{
    if (!m_recorder || !m_tracker || !m_sessionDir || m_state.phase != DictationPhase::recording)
        co_return;
    m_ports.ducker->restore();
    m_tickTimer.cancel();
    m_capTimer.cancel();
    m_stoppedBecause.reset();
    changeState(DictationState::stopping());
    m_ports.onboarding->talkKeyReleased();

    // Taken out of the member first, so that settingsChanged, arriving during the wait, finds no
    // tracker to refresh while it stops.
    auto tracker = std::move(m_tracker);
    std::vector<InputEvent> events = co_await tracker->stop();
    m_ports.accessibility->setRecording(false);

    // From here recorder and folder belong to this coroutine. With the members empty,
    // quitKeepingRecording leaves the file to the stop already begun.
    auto recorder = std::move(m_recorder);
    const QString folder = *std::exchange(m_sessionDir, std::nullopt);
    m_liveTimer.cancel();
    if (auto shots = std::move(m_shots)) {
        // The takers stop before the files are removed; one still running could add a file after
        // the removal.
        shots->stopLiveShots();
        shots->stopStills();
        shots->removeLitFiles();
    }
    if (auto recogniser = std::move(m_recogniser))
        recogniser->cancel();
    // The context write waits up to 1.6 s after key-down; it never creates the folder, so a
    // folder deleted below stays deleted.
    if (auto context = std::move(m_keyDownContext))
        pool().post([context, folder] { context->writeTo(folder); });

    // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
    Task<Status> stopping = keepingAlive(recorder, recorder->stop());
    // The outcome is not looked at: after at most 15 seconds the cancel goes on, whether or not
    // the recorder reported a clean stop.
    co_await withMainDeadline(kRecorderStopLimit, std::move(stopping));
    // Let go only after the stop, as until then a sudden exit would still need it to complete the
    // file.
    m_exitRescue.reset();
    spawn(mainExecutor(), m_ports.speech->unload());

    if (ending == CancelEnding::discarded) {
        removeTree(folder);
        changeState(DictationState::idle());
    } else if (QFileInfo::exists(sessionVideo(folder))) {
        const SessionMeta meta = buildMeta(*recorder, true);
        // Written before park takes the events by move, which would leave nothing to write. The
        // null diagnostics mean a failed write is not noted.
        writeSideFiles(folder, events, meta, nullptr);
        const auto& pending = m_cancelled.park(folder, std::move(events), meta);
        // Copied as a value; restoreCancelled later uses the same tag to take this notice down.
        const std::int64_t tag = pending.tag;
        changeState(DictationState::idle());
        PillNotice notice;
        notice.text = L("cancel.notice");
        notice.tag = tag;
        notice.actionTitle = L("cancel.restore");
        notice.action = [self = weak()]() -> std::optional<QString> {
            if (auto controller = self.lock())
                controller->restoreCancelled();
            return L("cancel.restoring");
        };
        notice.icon = QStringLiteral("arrow.uturn.backward.circle.fill");
        notice.lifetime = kCancelNoticeSeconds;
        notice.holdOnHover = true;
        notice.dropOnRecording = true;
        notice.urgent = true;
        m_ports.pill->showNotice(std::move(notice));
    } else {
        // Without a video there is nothing to restore, so the folder goes and a short label takes
        // the place of the restore notice.
        removeTree(folder);
        changeState(DictationState::idle());
        m_ports.pill->showDone(L("status.cancelled"), kCancelledDoneSeconds);
    }
}

// The phase is checked before take, so a request during another dictation leaves the parked
// recording where it is. If nothing is parked any more, it ends quietly.
void DictationController::restoreCancelled()
{
    if (m_state.phase != DictationPhase::idle)
        return;
    std::optional<CancelledRecording::Pending> pending = m_cancelled.take();
    if (!pending)
        return;
    m_ports.pill->dropNotice(pending->tag);
    auto diag = std::make_shared<RecordingDiag>();
    RecordingDiag::setCurrent(diag);
    diag->set(QStringLiteral("restored"), true);
    ProcessingInput input;
    input.sessionFolder = pending->dir;
    input.events = std::move(pending->events);
    input.meta = pending->meta;
    // The tone follows the application in front at the restore, not the one in front when the
    // recording was made.
    input.toneCategory = m_ports.toneCategory(m_ports.desktop->frontApplication());
    input.diag = diag;
    spawn(mainExecutor(), runProcessing(std::move(input)));
}

// Takes the newest session that has a result, sets its text again and pastes it. Beeps if there is
// no such session or its file cannot be read.
void DictationController::pasteLast()
{
    const std::optional<QString> file = m_ports.records->latestSessionWithResult();
    if (!file) {
        m_ports.desktop->beep();
        return;
    }
    const Result<QByteArray> session = SessionFiles::readSessionPart(*file);
    if (!session) {
        m_ports.desktop->beep();
        return;
    }
    const QString text = QString::fromUtf8(*session);
    const QString folder = QFileInfo(*file).absolutePath();
    // The lambda captures nothing and gets everything by value: parameters are copied into the
    // coroutine's frame, while captures would die with the closure at the first suspension.
    auto paste = [](std::weak_ptr<DictationController> self, QString text,
                    QString folder) -> Task<void> {
        auto controller = self.lock();
        if (!controller)
            co_return;
        co_await controller->m_ports.paste->setResult(text, folder);
        // If the keys are still held after the last check, the paste is made all the same.
        for (int check = 0; check < kModifierChecks; ++check) {
            if (!controller->m_ports.desktop->modifiersHeld())
                break;
            co_await after(Seconds(kModifierCheckInterval));
        }
        co_await controller->m_ports.paste->autoPaste(false, std::nullopt, std::nullopt);
    };
    spawn(mainExecutor(), paste(weak(), text, folder));
}

// Only a recording delays the quit; in any other phase the program is asked to quit straight away.
void DictationController::quit()
{
    if (m_state.phase != DictationPhase::recording) {
        m_ports.desktop->quitApplication();
        return;
    }
    // The strong pointer passed as a parameter keeps the controller alive until the quit, and
    // lives in the coroutine's frame as a capture would not.
    auto stopThenQuit = [](std::shared_ptr<DictationController> controller) -> Task<void> {
        co_await controller->stopRecording();
        controller->m_ports.desktop->quitApplication();
    };
    spawn(mainExecutor(), stopThenQuit(shared_from_this()));
}

void DictationController::endInOrder()
{
    // The flag is set and its old value tested in one step: the first call goes on, a second one
    // stops waiting.
    if (std::exchange(m_ending, true)) {
        quitKeepingRecording();
        return;
    }
    // Armed before the phase is looked at, so the 5 seconds also limit a start, stop or processing
    // that hangs.
    m_endTimer = Timer::once(mainExecutor(), Seconds(kOrderlyEndLimit), [self = weak()] {
        if (auto controller = self.lock())
            controller->quitKeepingRecording();
    });
    switch (m_state.phase) {
    // Already idle, so no later change to idle would trigger the quit in changeState; it has to be
    // asked for here.
    case DictationPhase::idle:
        m_ports.desktop->quitApplication();
        return;
    case DictationPhase::starting:
        m_stopWhenStarted = true;
        return;
    case DictationPhase::recording:
        spawn(mainExecutor(), stopRecording());
        return;
    case DictationPhase::stopping:
    // Nothing to start: the work under way ends in changeState with idle, which quits because
    // m_ending is set.
    case DictationPhase::processing:
        return;
    }
}

void DictationController::quitKeepingRecording()
{
    // Cancelled first, since a second signal can lead here before the timer has run out.
    m_endTimer.cancel();
    // A recording still running is completed on disk with its side files, by which the next
    // start offers it; a stop already under way completes its file itself, or leaves it cut for
    // that start's repair.
    if (m_recorder && m_sessionDir) {
        keepRecordingAtExit(*m_recorder, *m_sessionDir);
        // Released only once the file has been dealt with, so the rescue covers the recording up
        // to that point.
        m_exitRescue.reset();
    }
    m_ports.desktop->quitApplication();
}

} // namespace quillon::app
