// The start of a recording and what runs while it lasts: the tick with its elapsed time, the
// countdown and the cap.

#include "app/CueSounds.h"
#include "app/DictationController.h"
#include "app/MainDeadline.h"

#include "core/Files.h"
#include "platform/Defaults.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"

#include <QDir>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <utility>

namespace quillon::app {

namespace {

constexpr double kLiveShotInterval = 0.05;
constexpr double kTickInterval = 1.0;
constexpr double kCapStopInterval = 0.1;
// At the cap the recording waits for a pause of the voice, at most this long.
constexpr double kCapQuietWait = 3.0;
// Three levels in a row below this count as a pause of the voice.
constexpr double kQuietLevel = 0.3;
constexpr int kQuietLevelCount = 3;
constexpr int kLongestRecording = 3600;
constexpr double kDuckDelay = 0.1;
// Settings key that remembers the accessibility question was put, so later starts do not repeat
// it.
const QString kAskedAccessibility = QStringLiteral("askedAccessibility");

} // namespace

// The per-recording flags of the tick.
struct TickFlags
{
    // Made anew by each start and held by that recording's tick timer, so nothing has to reset the
    // flags between recordings.
    bool capReached = false;
    bool countdownCued = false;
};

// Whether the countdown shows with `remaining` seconds left of a cap of `cap` seconds.
bool countdownShown(int cap, int remaining)
{
    // A cap of 10 s counts down its last 5 s, one of 60 s its last 20 and one of 3600 s its last
    // 60. The steps meet at their borders: a third of 15 is 5 and a third of 180 is 60.
    if (cap < 15)
        return remaining <= 5;
    if (cap < 180)
        return remaining <= cap / 3;
    return remaining <= 60;
}

// Runs from the permission questions to the recording state. The recorder, tracker, shots and
// session folder become members once the recorder has started, so a start that fails earlier needs
// only abandonStart(), plus a cancel for a recogniser that is already running.
Task<void> DictationController::startRecording(std::optional<QPointF> point)
{
    m_ports.windows->pauseAllPlayback();
    m_ports.learner->settle(true, std::nullopt);
    m_flash = false;
    DesktopPort& desktop = *m_ports.desktop;

    if (!desktop.screenCaptureAllowed()) {
        desktop.requestScreenCapture();
        desktop.runAlert({QStringLiteral("perm.screen.title"), L("perm.screen.body"), {}});
        abandonStart();
        co_return;
    }
    // Unlike a refused screen capture, a refused microphone is reported and the start goes on.
    if (!co_await desktop.microphoneAllowed())
        desktop.runAlert({QStringLiteral("perm.mic.title"), L("perm.mic.body"), {}});
    auto settings = platform::settings();
    if (!m_ports.accessibility->trusted() && !settings->boolValue(kAskedAccessibility)) {
        // Stored before the alert is shown, so the question counts as put whatever the answer.
        // Answer 0 is the first button, which opens the system's prompt and gives up this start;
        // any other answer records without the permission.
        settings->setBool(kAskedAccessibility, true);
        const int answer = desktop.runAlert({QStringLiteral("perm.ax.title"),
                                             L("perm.ax.body"),
                                             {L("perm.ax.open"), L("perm.ax.later")}});
        if (answer == 0) {
            m_ports.accessibility->promptForTrust();
            abandonStart();
            co_return;
        }
    }

    // A data folder that takes no new session (read-only, full, gone) does not stop the
    // dictation: it goes on outside it, its text reaches the user, and the user is told why
    // nothing was kept.
    Result<QString> made = m_ports.records->newSessionDir();
    std::optional<QString> unkeptBecause;
    if (!made) {
        // Keeps the reason of the first failure even when the scratch folder works, since that is
        // what the user has to be told.
        unkeptBecause = notSavedReason(sessionsRoot(), made.error().message);
        made = m_ports.records->newScratchSessionDir();
    }
    if (!made) {
        desktop.runAlert({QStringLiteral("error.start"), *unkeptBecause, {}});
        abandonStart();
        co_return;
    }
    const QString folder = *made;
    m_unkeptBecause = unkeptBecause;
    const bool cloud = m_ports.speech->cloudAllowed();
    if (featureContributeEnabled())
        m_ports.contribution->writeMarker(folder, !cloud);

    std::shared_ptr<ScreenRecording> recorder = m_ports.recording->makeRecording();
    // Both callbacks come on the recorder's sample queue, so they post to the main executor, and
    // they hold the controller weakly so that the recorder does not keep it alive.
    recorder->onLevel = [self = weak()](double level) {
        mainExecutor().post([self, level] {
            if (auto controller = self.lock())
                controller->m_ports.pill->pushLevel(level);
        });
    };
    recorder->onUnexpectedStop = [self = weak()](const QString& reason) {
        mainExecutor().post([self, reason] {
            auto controller = self.lock();
            // Checked on the main executor: once a stop or cancel has left the recording state, a
            // late report neither sets a reason nor starts another stop.
            if (controller && controller->m_state.phase == DictationPhase::recording) {
                controller->m_stoppedBecause = reason;
                spawn(mainExecutor(), controller->stopRecording());
            }
        });
    };

    const QString recordingId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    writeAtomically(QDir(folder).filePath(SessionFiles::kRecordingId), recordingId.toUtf8());

    // Stays null when the cloud is not allowed and the local model is not ready; the recording
    // then runs without live recognition.
    std::shared_ptr<LiveRecogniser> recogniser;
    if (cloud)
        recogniser = m_ports.speech->startCloud(recordingId, m_keyDownContext);
    else if (m_ports.speech->localReady())
        recogniser = m_ports.speech->startLocal();

    // Before the start: the microphone opens first and its audio flows while the encoders open.
    if (recogniser)
        recorder->setAudioSink(
            [recogniser, recording = recorder.get()](QByteArray samples, double hostTime) {
                // The sink lives in the recorder; its origin is set before its first sample.
                const double now = currentClock().hostTime();
                // The buffer's own time counts if it is finite and within 5 s of the clock;
                // otherwise the time of arrival does. With now = 1000 and t0 = 990, a host time of
                // 998.5 gives 8.5, and a host time of 0 gives 10.
                const double time =
                    std::isfinite(hostTime) && std::abs(hostTime - now) < 5 ? hostTime : now;
                recogniser->push(samples, time - recording->t0());
            });

    // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
    Task<Status> starting = keepingAlive(recorder, recorder->start(sessionVideo(folder), point));
    const DeadlineOutcome started =
        co_await withMainDeadline(kRecorderStartLimit, std::move(starting));
    // Covers both an error and a missed deadline. After a missed deadline there is no status to
    // quote, so the alert uses the timeout text.
    if (!started.succeeded()) {
        if (recogniser)
            recogniser->cancel();
        desktop.runAlert({QStringLiteral("error.start"),
                          started.finished ? started.status.error().message : L("error.writeTimeout"),
                          {}});
        abandonStart();
        co_return;
    }

    if (recogniser)
        recogniser->setT0(recorder->t0());
    m_recogniser = recogniser;
    m_tracker = m_ports.tracking->makeTracker();
    m_tracker->setCaptureObserver(
        [pill = m_ports.pill](const std::vector<InputEvent>& recent, double since,
                              const QRectF& bounds) { pill->noteCapture(recent, since, bounds); });
    // Has to come before the tracker starts: it fills the shared shots that the tracker picks up
    // then.
    m_shots = m_ports.recording->makeShotTakers(folder);
    m_tracker->start(recorder->t0());
    m_recorder = recorder;
    m_liveTimer = Timer::repeating(mainExecutor(), Seconds(kLiveShotInterval), [self = weak()] {
        if (auto controller = self.lock())
            controller->liveShotTick();
    });
    m_sessionDir = folder;
    // Holds the recorder itself, so an unplanned exit can still finish the file; stopRecording()
    // disarms it after the recorder has stopped.
    m_exitRescue = std::make_unique<UnplannedExitRescue>(
        [self = weak(), recorder, folder] {
            if (auto controller = self.lock())
                controller->keepRecordingAtExit(*recorder, folder);
        });
    m_startedAt = currentClock().wallTime();
    changeState(DictationState::recording(m_startedAt));

    m_ports.onboarding->recordingStarted();
    desktop.playCue(Cue::start);
    m_ports.ducker->duck(kDuckDelay);
    if (!m_recogniser || !m_recogniser->isCloud())
        m_ports.speech->warmUp();
    m_ports.pill->setElapsed(0);
    m_ports.pill->setRemaining(std::nullopt);
    auto flags = std::make_shared<TickFlags>();
    m_tickTimer = Timer::repeating(mainExecutor(), Seconds(kTickInterval), [self = weak(), flags] {
        if (auto controller = self.lock())
            controller->recordingTick(flags);
    });

    // The start suspends several times, so a request to end may be waiting by now. It is acted on
    // last because stopRecording() returns at once unless the recorder, tracker, folder and
    // recording state are in place. A cancel goes before a stop.
    if (const std::optional<CancelEnding> ending = std::exchange(m_cancelWhenStarted, {})) {
        spawn(mainExecutor(), cancelRecording(*ending));
    } else if (m_stopWhenStarted) {
        m_stopWhenStarted = false;
        spawn(mainExecutor(), stopRecording());
    }
}

void DictationController::keepRecordingAtExit(ScreenRecording& recorder,
                                              const QString& folder) const
{
    // Finished synchronously, as no event loop can be counted on to resume a coroutine at exit.
    // The video comes before the side files, which are written even if it fails.
    const Status finished = recorder.finishNow();
    writeSideFiles(folder, m_tracker ? m_tracker->events() : std::vector<InputEvent>(),
                   buildMeta(recorder, true), nullptr);
    if (finished)
        qWarning("Quillon ends during a recording; the recording is kept in %s",
                 qPrintable(folder));
    else
        qWarning("Quillon ends during a recording; the recording in %s could not be completed: %s",
                 qPrintable(folder), qPrintable(finished.error().message));
}

// Common end of a start that did not come about: back to idle, with the context read at key-down
// dropped and the accessibility port told that no recording runs.
void DictationController::abandonStart()
{
    changeState(DictationState::idle());
    m_keyDownContext.reset();
    m_ports.accessibility->setRecording(false);
}

void DictationController::liveShotTick()
{
    // The timer can still fire while stopRecording() waits for the tracker it has already taken
    // out, so each member is checked. The time passed on is in seconds since the recording's t0.
    if (m_tracker && m_recorder && m_shots)
        m_shots->captureRecent(m_tracker->events(), currentClock().hostTime() - m_recorder->t0());
}

int DictationController::recordingCap() const
{
    // The recogniser may shorten the cap but not extend it: a limit of 600 gives 600, a limit of
    // 7200 leaves 3600.
    int cap = kLongestRecording;
    if (m_recogniser) {
        if (const std::optional<int> limit = m_recogniser->maxSeconds(); limit && *limit < cap)
            cap = *limit;
    }
    return cap;
}

void DictationController::recordingTick(std::shared_ptr<TickFlags> flags)
{
    refreshStatusItem();
    const auto elapsed = int(
        std::chrono::duration_cast<std::chrono::seconds>(currentClock().wallTime() - m_startedAt)
            .count());
    m_ports.pill->setElapsed(elapsed);
    // Past the cap the elapsed time still advances, but the countdown and the stop are not set off
    // again.
    if (m_state.phase != DictationPhase::recording || flags->capReached)
        return;
    const int cap = recordingCap();
    const int remaining = cap - elapsed;
    if (countdownShown(cap, remaining)) {
        // A late tick can overshoot: a cap of 60 with 61 s elapsed leaves -1, which is shown as 0.
        m_ports.pill->setRemaining(std::max(remaining, 0));
        if (!flags->countdownCued) {
            // Set even when the sound is switched off, so switching it on during the countdown
            // plays no late cue.
            flags->countdownCued = true;
            if (finishSoundEnabled())
                m_ports.desktop->playCountdownCue();
        }
    }
    if (elapsed >= cap) {
        // Set first, so that the next tick does not replace the cap timer and push its deadline
        // back.
        flags->capReached = true;
        scheduleCapStop();
    }
}

void DictationController::scheduleCapStop()
{
    const double deadline = currentClock().uptime() + kCapQuietWait;
    m_capTimer =
        Timer::repeating(mainExecutor(), Seconds(kCapStopInterval), [self = weak(), deadline] {
            auto controller = self.lock();
            if (!controller)
                return;
            // The recording ended some other way during the wait, so the timer only has to end
            // itself.
            if (controller->m_state.phase != DictationPhase::recording) {
                controller->m_capTimer.cancel();
                return;
            }
            const std::vector<double> levels = controller->m_ports.pill->levels();
            // Looks at the newest three levels, or at what there is if fewer: 0.5, 0.2, 0.1, 0.25
            // is quiet, as the 0.5 is no longer among them. With no levels at all the test holds
            // and the recording stops at once.
            const auto from =
                levels.size() > kQuietLevelCount ? levels.end() - kQuietLevelCount : levels.begin();
            const bool quiet =
                std::all_of(from, levels.end(), [](double level) { return level < kQuietLevel; });
            if (!quiet && currentClock().uptime() < deadline)
                return;
            controller->m_capTimer.cancel();
            spawn(mainExecutor(), controller->stopRecording());
        });
}

} // namespace quillon::app
