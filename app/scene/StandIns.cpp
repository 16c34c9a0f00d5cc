/*
 * Answers the controller's ports from scripted public fields and notes the order of calls in one
 * shared CallTrace. The recording, tracking, speech and accessibility ports hand out small objects
 * of their own, defined in the unnamed namespace, which write to the same trace as the port that
 * made them. A few methods do real work inside the session folder or the process: the recorder and
 * post-processor write files, and the records port calls the program's own session functions. The
 * trace has no lock and belongs to the main executor, so a method that runs elsewhere must not
 * note anything. Call names are plain strings that callers compare literally, so renaming one
 * changes what matching() and inOrder() find.
 */
#include "app/scene/StandIns.h"

#include "core/Files.h"
#include "history/HistoryItem.h"
#include "history/SessionEvents.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"
#include "speech/TranscriptOutput.h"
#include "ui/main/RecordingPlayer.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace quillon::app {

namespace {

// What the stand-in recorder writes as the session's video.
constexpr QByteArrayView kPlaceholderVideo = "stand-in recording";

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Fractional seconds since the wall clock's epoch, taken from currentClock() so that paste times
// follow whichever clock is installed there.
double wallSeconds()
{
    return std::chrono::duration<double>(currentClock().wallTime().time_since_epoch()).count();
}

QString pillPhaseName(PillPhase phase)
{
    // There is no default case, so a compiler that checks enum switches can point out a phase
    // added later. A value outside the enumerators falls through to the empty string.
    switch (phase) {
    case PillPhase::idle:
        return QStringLiteral("idle");
    case PillPhase::starting:
        return QStringLiteral("starting");
    case PillPhase::recording:
        return QStringLiteral("recording");
    case PillPhase::processing:
        return QStringLiteral("processing");
    case PillPhase::done:
        return QStringLiteral("done");
    case PillPhase::notice:
        return QStringLiteral("notice");
    }
    return {};
}

// Holds the script by reference, not as a copy: the StandInRecording must outlive this object, and
// a script field changed between start and stop, such as failStop, still takes effect.
class StandInScreenRecording : public ScreenRecording
{
public:
    StandInScreenRecording(SharedTrace trace, const StandInRecording& script)
        : m_trace(std::move(trace))
        , m_script(script)
    {
    }

    // The video path is taken by value because the coroutine may suspend before it uses it. The
    // call is noted first, so a slow or failing start still shows in the trace.
    Task<Status> start(QString videoFile, std::optional<QPointF>) override
    {
        m_trace->note(QStringLiteral("recorder.start"));
        if (m_script.startSeconds > 0)
            co_await after(Seconds(m_script.startSeconds));
        // A failed start leaves before the path and origin are stored, so t0() stays 0.
        if (m_script.failStart)
            co_return Error{ErrorKind::Refused,
                            QStringLiteral("the stand-in recorder was told to fail")};
        m_videoFile = videoFile;
        // The origin is read after the scripted delay, so the time the start takes does not count
        // as recorded time.
        m_t0 = currentClock().hostTime();
        co_return Status();
    }

    Task<Status> stop() override
    {
        m_trace->note(QStringLiteral("recorder.stop"));
        if (m_script.stopSeconds > 0)
            co_await after(Seconds(m_script.stopSeconds));
        // The file is written before the scripted failure is looked at, so failStop alone still
        // leaves a placeholder video behind. Set writeVideo to false as well for a failure without
        // a file.
        if (m_script.writeVideo)
            writeAtomically(m_videoFile, kPlaceholderVideo);
        if (m_script.failStop)
            co_return Error{ErrorKind::Unwritable,
                            QStringLiteral("the stand-in recorder could not finish the file")};
        co_return Status();
    }

    double t0() const override { return m_t0; }
    // Gives a host time, not an offset: with an origin of 100 and 0.05 scripted seconds it returns
    // 100.05. The answer does not wait for that moment to pass, and before a start it is counted
    // from 0.
    std::optional<double> firstAudioAt() const override
    {
        if (!m_script.firstAudioSeconds)
            return std::nullopt;
        return m_t0 + *m_script.firstAudioSeconds;
    }
    QSize videoSize() const override { return {1920, 1080}; }
    std::optional<QString> displayName() const override { return QStringLiteral("Stand-in"); }

private:
    SharedTrace m_trace;
    const StandInRecording& m_script;
    QString m_videoFile;
    double m_t0 = 0;
};

// Takes its count of pending stills when it is made, so each recording counts down from the
// scripted number afresh.
class StandInShotTakers : public ShotTakers
{
public:
    StandInShotTakers(SharedTrace trace, int pending)
        : m_trace(std::move(trace))
        , m_pending(pending)
    {
    }
    void captureRecent(const std::vector<InputEvent>&, double) override {}
    void stopLiveShots() override { m_trace->note(QStringLiteral("liveShots.stop")); }
    void stopStills() override { m_trace->note(QStringLiteral("stills.stop")); }
    // Each look finds one fewer capture still being written.
    int pendingStills() const override { return m_pending > 0 ? m_pending-- : 0; }
    void removeLitFiles() override { m_trace->note(QStringLiteral("stills.removeLitFiles")); }

private:
    SharedTrace m_trace;
    // Mutable because the const pendingStills() lowers it on each look: a script of 2 answers 2,
    // 1, 0 and then stays at 0.
    mutable int m_pending;
};

// Works on its own copy of the scripted events: a later change to the port's list reaches only
// trackers made afterwards.
class StandInTracker : public InputTracking
{
public:
    StandInTracker(SharedTrace trace, std::vector<InputEvent> events)
        : m_trace(std::move(trace))
        , m_events(std::move(events))
    {
    }
    void start(double) override { m_trace->note(QStringLiteral("tracker.start")); }
    Task<std::vector<InputEvent>> stop() override
    {
        m_trace->note(QStringLiteral("tracker.stop"));
        co_return m_events;
    }
    // The full list is there from the beginning, even before start() or stop().
    std::vector<InputEvent> events() const override { return m_events; }
    void refresh() override { m_trace->note(QStringLiteral("tracker.refresh")); }
    void setCaptureObserver(CaptureObserver) override {}

private:
    SharedTrace m_trace;
    std::vector<InputEvent> m_events;
};

// Drops the audio it is given and produces no text; the scripted words come from
// StandInPostProcessor instead. Origins and audio buffers are not noted, so the trace shows only
// how the recogniser ended.
class StandInRecogniser : public LiveRecogniser
{
public:
    StandInRecogniser(SharedTrace trace, bool cloud, std::optional<int> maxSeconds)
        : m_trace(std::move(trace))
        , m_cloud(cloud)
        , m_maxSeconds(maxSeconds)
    {
    }
    bool isCloud() const override { return m_cloud; }
    void setT0(double) override {}
    void push(const QByteArray&, double) override {}
    void cancel() override { m_trace->note(QStringLiteral("recogniser.cancel")); }
    void endOfAudio() override { m_trace->note(QStringLiteral("recogniser.endOfAudio")); }
    std::optional<int> maxSeconds() const override { return m_maxSeconds; }

private:
    SharedTrace m_trace;
    bool m_cloud;
    std::optional<int> m_maxSeconds;
};

class StandInScreenContext : public ScreenContextRead
{
public:
    explicit StandInScreenContext(SharedTrace trace)
        : m_trace(std::move(trace))
    {
    }
    // Reads nothing, so nothing is written.
    void writeTo(const QString&) override {}
    std::shared_ptr<quillon::ScreenContextRead> read() const override { return nullptr; }

private:
    SharedTrace m_trace;
};

} // namespace

// A plain, case-sensitive prefix test that knows nothing of the dots in the names: "paste" finds
// "pasteCheck.schedule" as well as "paste.set". An empty prefix returns the whole trace.
QStringList CallTrace::matching(const QString& prefix) const
{
    QStringList result;
    for (const QString& call : m_calls) {
        if (call.startsWith(prefix))
            result.append(call);
    }
    return result;
}

// One pass that takes the earliest match for each expected call. A noted call serves at most one
// expected entry, so a name listed twice must have been noted twice. Entries must equal the whole
// noted string, arguments included, and an empty list is always in order.
bool CallTrace::inOrder(const QStringList& expected) const
{
    qsizetype next = 0;
    for (const QString& call : m_calls) {
        // The size test comes first because at() must not be called past the end once the last
        // expected call has been found.
        if (next < expected.size() && call == expected.at(next))
            ++next;
    }
    return next == expected.size();
}

// ---- recording ----

std::unique_ptr<ScreenRecording> StandInRecording::makeRecording()
{
    // Passes this port itself as the script, which is why it has to stay alive as long as the
    // recording does.
    return std::make_unique<StandInScreenRecording>(m_trace, *this);
}

std::unique_ptr<ShotTakers> StandInRecording::makeShotTakers(const QString&)
{
    return std::make_unique<StandInShotTakers>(m_trace, pendingStills);
}

void StandInDucker::duck(double)
{
    // Noted at the moment of the call; the requested delay is neither waited for nor kept.
    m_trace->note(QStringLiteral("ducker.duck"));
}

void StandInDucker::restore()
{
    m_trace->note(QStringLiteral("ducker.restore"));
}

std::unique_ptr<InputTracking> StandInTracking::makeTracker()
{
    return std::make_unique<StandInTracker>(m_trace, events);
}

// ---- speech ----

std::shared_ptr<LiveRecogniser>
StandInSpeech::startCloud(const QString&, std::shared_ptr<ScreenContextRead> keyDownContext)
{
    m_trace->note(QStringLiteral("speech.startCloud"));
    // Kept so that a test can check that the cloud start received the same object as
    // lastScreenContext in StandInAccessibility.
    cloudScreenContext = std::move(keyDownContext);
    // Only the cloud recogniser carries the scripted length limit; startLocal() passes none.
    return std::make_shared<StandInRecogniser>(m_trace, true, maxSeconds);
}

std::shared_ptr<LiveRecogniser> StandInSpeech::startLocal()
{
    m_trace->note(QStringLiteral("speech.startLocal"));
    return std::make_shared<StandInRecogniser>(m_trace, false, std::nullopt);
}

void StandInSpeech::warmUp()
{
    m_trace->note(QStringLiteral("speech.warmUp"));
}

void StandInSpeech::prewarmOnce()
{
    m_trace->note(QStringLiteral("speech.prewarmOnce"));
}

Task<void> StandInSpeech::unload()
{
    m_trace->note(QStringLiteral("speech.unload"));
    // The co_return is what makes this body a coroutine, so it can return a Task without waiting
    // for anything.
    co_return;
}

// ---- accessibility ----

void StandInAccessibility::promptForTrust()
{
    m_trace->note(QStringLiteral("ax.promptForTrust"));
}

void StandInAccessibility::noteFrontApp(std::optional<qint64>)
{
    m_trace->note(QStringLiteral("webax.noteFrontApp"));
}

void StandInAccessibility::prepare(qint64, bool front)
{
    // The trace holds the front flag but not the process id, so "webax.prepare true" reads the
    // same for any application.
    m_trace->note(QStringLiteral("webax.prepare ") + yesNo(front));
}

void StandInAccessibility::setRecording(bool recording)
{
    m_trace->note(QStringLiteral("webax.setRecording ") + yesNo(recording));
}

void StandInAccessibility::dictationFinished()
{
    m_trace->note(QStringLiteral("webax.dictationFinished"));
}

void StandInAccessibility::restoreLeftovers()
{
    m_trace->note(QStringLiteral("webax.restoreLeftovers"));
}

void StandInAccessibility::restoreAll(double)
{
    m_trace->note(QStringLiteral("webax.restoreAll"));
}

std::shared_ptr<ScreenContextRead> StandInAccessibility::startScreenContext(const FrontApplication&,
                                                                            double)
{
    m_trace->note(QStringLiteral("screenContext.start"));
    // The same object is kept and returned, so a test can follow it by identity to where the
    // controller passes it on.
    lastScreenContext = std::make_shared<StandInScreenContext>(m_trace);
    return lastScreenContext;
}

// ---- post-processing ----

Task<Result<QString>> StandInPostProcessor::run(ProcessingInput input)
{
    m_trace->note(QStringLiteral("postProcessor.run"));
    if (seconds > 0)
        co_await after(Seconds(seconds));
    // The failure comes after the scripted delay but before any write, so a failed run leaves
    // neither transcript nor session file from this method.
    if (fail)
        co_return Error{ErrorKind::Unwritable, QString::fromLatin1(kFailure)};
    const QDir dir(input.sessionFolder);
    TranscriptOutput transcript;
    transcript.model = QStringLiteral("stand-in");
    // A scripted transcription error is only recorded in the transcript; the run itself still
    // succeeds. Use fail to make the run return an error.
    transcript.transcribeError = transcribeError;
    // Missing and empty text are treated alike: the transcript is still written, but without
    // segments. Other text becomes one segment with the bounds 0 and 1.
    if (text && !text->isEmpty())
        transcript.segments.push_back(SpeechSegment{0, 1, *text});
    writeAtomically(dir.filePath(SessionFiles::kTranscript), transcript.encoded().value());
    const QString markdown = dir.filePath(SessionFiles::kSession);
    // Without a text the file still appears and holds a single newline.
    if (writeSessionFile)
        writeAtomically(markdown, (text.value_or(QString()) + QLatin1Char('\n')).toUtf8());
    // The path is returned even when writeSessionFile is false, which lets a test play a run that
    // reports success without its file.
    co_return markdown;
}

bool StandInPostProcessor::hasShownEvents(const QString& sessionFolder) const
{
    // Answered from what the session folder holds, not from the script, so a test has to put the
    // events there first.
    return shownPointCount(sessionFolder) > 0;
}

// ---- paste ----

Task<void> StandInPaste::setResult(const QString& text, const QString&)
{
    m_trace->note(QStringLiteral("paste.set"));
    // Replaces the previous text at once; this pasteboard keeps no earlier content to restore.
    pasteboard = text;
    co_return;
}

// Only noted. A target read already posted by autoPaste() still runs and sets m_genuineReadAt.
void StandInPaste::cancelPending()
{
    m_trace->note(QStringLiteral("paste.cancelPending"));
}

Task<FocusDecision> StandInPaste::decideNow()
{
    m_trace->note(QStringLiteral("focus.decideNow"));
    co_return decision;
}

Task<std::optional<QString>> StandInPaste::notificationSource()
{
    m_trace->note(QStringLiteral("focus.notificationSource"));
    // Awaits even when the scripted time is 0. The name is read after the wait, so a change made
    // meanwhile is the one returned.
    co_await after(Seconds(notificationSourceSeconds));
    co_return notificationSourceName;
}

void StandInPaste::writeFocusDiagnostics(RecordingDiag& diag, const FocusDecision& decided)
{
    // Uses the decision handed in, which need not be the scripted one that decideNow() returns.
    diag.set(QStringLiteral("focus_moved"), decided.moved);
}

Task<bool> StandInPaste::autoPaste(bool blind, std::optional<qint64>, std::optional<qint64>)
{
    m_trace->note(QStringLiteral("paste.autoPaste ") + yesNo(blind));
    m_lastPasteAt = wallSeconds();
    if (targetReadsAfter) {
        const double readAt = m_lastPasteAt + *targetReadsAfter;
        if (*targetReadsAfter <= 0)
            m_genuineReadAt = readAt;
        else
            mainExecutor().postAfter(Seconds(*targetReadsAfter),
                                     [this, readAt] { m_genuineReadAt = readAt; });
    }
    co_return true;
}

void StandInPaste::scheduleCheck(PasteCheckRun run)
{
    m_trace->note(QStringLiteral("pasteCheck.schedule"));
    // Nothing is run here. A second check replaces the first, so only the latest can be answered.
    scheduledCheck = std::move(run);
}

void StandInPaste::newRecordingStarting()
{
    m_trace->note(QStringLiteral("paste.newRecordingStarting"));
}

// ---- pill ----

void StandInPill::setPhase(PillPhase phase, const QString& text)
{
    m_phase = phase;
    // The text is appended only when there is one, so a phase without text is noted as "pill.phase
    // recording", with no trailing space. The done text of an earlier showDone() is left as it
    // was.
    m_trace->note(QStringLiteral("pill.phase ") + pillPhaseName(phase) +
                  (text.isEmpty() ? QString() : QStringLiteral(" ") + text));
}

// Sets the phase directly instead of through setPhase(), so the trace holds "pill.done" and no
// "pill.phase done". The duration is ignored: the pill stays done until another call changes the
// phase.
void StandInPill::showDone(const QString& text, double)
{
    m_phase = PillPhase::done;
    m_doneText = text;
    m_trace->note(QStringLiteral("pill.done ") + text);
}

void StandInPill::showNotice(PillNotice notice)
{
    // The note has to come before the move below, which may leave the notice's text empty.
    m_trace->note(QStringLiteral("pill.notice ") + notice.text);
    notices.push_back(std::move(notice));
}

void StandInPill::dropNotice(std::int64_t tag)
{
    m_trace->note(QStringLiteral("pill.dropNotice %1").arg(tag));
    // Removes each notice with this tag, as showNotice() does not replace one that has the same
    // tag. The call is noted even when nothing matches.
    std::erase_if(notices, [tag](const PillNotice& notice) { return notice.tag == tag; });
}

bool StandInPill::hasNotice(std::int64_t tag) const
{
    return std::any_of(notices.begin(), notices.end(),
                       [tag](const PillNotice& notice) { return notice.tag == tag; });
}

void StandInPill::showResultCard(const QString&, const QString& sessionFolder)
{
    m_trace->note(QStringLiteral("pill.card"));
    m_cardFolder = sessionFolder;
}

void StandInPill::closeResultCard(const QString& sessionFolder)
{
    // Closes the card only for the session it shows, so a late close for an older session leaves a
    // newer card open. With no card the comparison is false and nothing happens.
    if (m_cardFolder == sessionFolder)
        m_cardFolder.reset();
}

void StandInPill::pushLevel(double level)
{
    // Kept for levels() but not noted; the list only grows, across recordings too.
    m_levels.push_back(level);
}

void StandInPill::setUp(std::function<void()> record, std::function<void()> stop,
                        std::function<void()> cancel)
{
    m_trace->note(QStringLiteral("pill.setUp"));
    // Stored so that a test can press the pill's buttons by calling these members; they are empty
    // until setUp() has run.
    onRecord = std::move(record);
    onStop = std::move(stop);
    onCancel = std::move(cancel);
}

// ---- desktop ----

void StandInDesktop::watchApplications()
{
    m_trace->note(QStringLiteral("desktop.watchApplications"));
}

void StandInDesktop::requestScreenCapture()
{
    m_trace->note(QStringLiteral("desktop.requestScreenCapture"));
}

Task<bool> StandInDesktop::microphoneAllowed()
{
    co_return microphone;
}

// Returns at once instead of waiting for a user. An alert without buttons answers 0; otherwise
// alertAnswer is returned as it stands, without a check against the number of buttons.
int StandInDesktop::runAlert(const Alert& alert)
{
    m_trace->note(QStringLiteral("alert ") + alert.messageKey);
    alerts.push_back(alert);
    return alert.buttons.isEmpty() ? 0 : alertAnswer;
}

void StandInDesktop::bringModalWindowForward()
{
    m_trace->note(QStringLiteral("desktop.modalForward"));
}

void StandInDesktop::beep()
{
    m_trace->note(QStringLiteral("beep"));
}

void StandInDesktop::playCue(Cue cue)
{
    // Any cue other than start is noted as stop, so a new kind of cue would need its own case
    // here.
    m_trace->note(cue == Cue::start ? QStringLiteral("cue start") : QStringLiteral("cue stop"));
}

void StandInDesktop::playCountdownCue()
{
    m_trace->note(QStringLiteral("cue countdown"));
}

void StandInDesktop::openAddress(const QString& address)
{
    m_trace->note(QStringLiteral("open ") + address);
}

void StandInDesktop::quitApplication()
{
    m_trace->note(QStringLiteral("quit"));
    // The handler is optional. The process is not ended here, so a caller that waits for the quit
    // must set onQuit.
    if (onQuit)
        onQuit();
}

// ---- records ----

void StandInRecords::recordHistory(const QString&, bool pasted)
{
    m_trace->note(QStringLiteral("history.record ") + yesNo(pasted));
}

RecordingCounts StandInRecords::recordingCounts(const QString& sessionFolder) const
{
    // The namespace is needed: the bare name would find this method and call itself without end.
    // The same holds for the other session functions below.
    return quillon::recordingCounts(sessionFolder);
}

void StandInRecords::trackEvent(const QString& type, const JsonObject& props)
{
    m_trace->note(QStringLiteral("telemetry ") + type);
    // The trace has only the event's type; its properties are kept here for tests that check them.
    // In a scene, SceneRecords sends its events here too.
    events.emplace_back(type, props);
}

void StandInRecords::sweepSessions(const std::optional<QString>&)
{
    // Runs on the pool: the trace is the main executor's, so nothing is noted here.
}

std::optional<QString> StandInRecords::latestSessionWithResult() const
{
    return quillon::latestSessionWithResult();
}

Result<QString> StandInRecords::newSessionDir()
{
    m_trace->note(QStringLiteral("session.new"));
    return quillon::newSessionDir();
}

Result<QString> StandInRecords::newScratchSessionDir()
{
    m_trace->note(QStringLiteral("session.newScratch"));
    return quillon::newScratchSessionDir();
}

void StandInRecords::startTelemetry()
{
    m_trace->note(QStringLiteral("telemetry.start"));
}

void StandInRecords::migrateLegacy()
{
    m_trace->note(QStringLiteral("legacy.migrate"));
}

// ---- later work ----

void StandInLearner::settle(bool nextRecording, const std::optional<QString>&)
{
    m_trace->note(QStringLiteral("learner.settle ") + yesNo(nextRecording));
}

void StandInLearner::startWatching(const QString&, const QString&)
{
    // Neither the pasted text nor the folder is noted, so the trace shows only that watching
    // began.
    m_trace->note(QStringLiteral("learner.startWatching"));
}

void StandInLearner::settleAllAtQuit()
{
    m_trace->note(QStringLiteral("learner.settleAllAtQuit"));
}

void StandInLearner::learnFromEdit(const QString&, const QString&, const QStringList&)
{
    m_trace->note(QStringLiteral("learner.learnFromEdit"));
}

void StandInContribution::start(std::function<bool()>)
{
    // The busy callback is dropped, so a test cannot expect it to be asked; startObservers() and
    // startUpdater() do the same.
    m_trace->note(QStringLiteral("contribution.start"));
}

void StandInContribution::writeMarker(const QString&, bool local)
{
    // No marker file is written, and enqueue() and removeMarker() do not look for one.
    m_trace->note(QStringLiteral("contribution.writeMarker ") + yesNo(local));
}

void StandInContribution::enqueue(const QString&)
{
    m_trace->note(QStringLiteral("contribution.enqueue"));
}

void StandInContribution::removeMarker(const QString&)
{
    m_trace->note(QStringLiteral("contribution.removeMarker"));
}

void StandInOnboarding::launch()
{
    m_trace->note(QStringLiteral("onboarding.launch"));
}

void StandInOnboarding::recordingStarted()
{
    m_trace->note(QStringLiteral("onboarding.recordingStarted"));
}

void StandInOnboarding::talkKeyReleased()
{
    m_trace->note(QStringLiteral("onboarding.talkKeyReleased"));
}

void StandInOnboarding::dictationFinished(bool, const QString& sessionFolder)
{
    // showsResult() compares against this folder, so each finished dictation replaces the one
    // before it, whether or not it was pasted.
    m_finished = sessionFolder;
    m_trace->note(QStringLiteral("onboarding.dictationFinished"));
}

void StandInOnboarding::promptSignIn()
{
    m_trace->note(QStringLiteral("onboarding.promptSignIn"));
}

void StandInAccount::startObservers(std::function<bool()>)
{
    m_trace->note(QStringLiteral("account.startObservers"));
}

Task<void> StandInAccount::probeSignIn()
{
    // The probe leaves isSignedIn and serviceDown as the test set them.
    m_trace->note(QStringLiteral("account.probeSignIn"));
    co_return;
}

void StandInAccount::probeIfDue()
{
    m_trace->note(QStringLiteral("account.probeIfDue"));
}

void StandInAccount::checkIfStale(double)
{
    m_trace->note(QStringLiteral("account.checkIfStale"));
}

void StandInAccount::handleCallback(const QString&)
{
    // The address is left out of the trace, unlike in openAddress().
    m_trace->note(QStringLiteral("account.handleCallback"));
}

void StandInWindows::showMain(MainPage)
{
    m_trace->note(QStringLiteral("mainWindow.show"));
}

void StandInWindows::updateActivationPolicy()
{
    m_trace->note(QStringLiteral("mainWindow.updateActivationPolicy"));
}

void StandInWindows::startPrefs()
{
    m_trace->note(QStringLiteral("prefs.start"));
}

void StandInWindows::startUpdater(std::function<bool()>)
{
    m_trace->note(QStringLiteral("updater.start"));
}

void StandInWindows::checkForUpdates()
{
    m_trace->note(QStringLiteral("updater.check"));
}

void StandInWindows::showFeedback()
{
    m_trace->note(QStringLiteral("feedback.show"));
}

void StandInWindows::pauseAllPlayback()
{
    m_trace->note(QStringLiteral("playback.pauseAll"));
    // A real call, not only a note: playback in this process is paused, as the controller would
    // expect from the application's own windows.
    ui::RecordingPlayback::pauseAll();
}

bool StandInWindows::registerLaunchAtLogin()
{
    m_trace->note(QStringLiteral("launchAtLogin.register"));
    // Held in memory only, so that launchAtLoginRegistered() agrees from now on; nothing is
    // registered with the system.
    registered = true;
    return true;
}

void StandInKeys::start(TalkKeyCallbacks given)
{
    m_trace->note(QStringLiteral("keys.start"));
    // Kept so that a test can play key presses by calling them; start() itself calls none.
    callbacks = std::move(given);
}

ControllerPorts StandInSet::ports() const
{
    ControllerPorts ports;
    ports.recording = recording;
    ports.ducker = ducker;
    ports.tracking = tracking;
    ports.speech = speech;
    ports.accessibility = accessibility;
    ports.postProcessing = postProcessing;
    ports.paste = paste;
    ports.pill = pill;
    ports.desktop = desktop;
    ports.records = records;
    ports.learner = learner;
    ports.contribution = contribution;
    ports.onboarding = onboarding;
    ports.account = account;
    ports.windows = windows;
    ports.keys = keys;
    // The lambda captures this copy of the pointer rather than the set, so the trace lives on even
    // if the set is gone. The right side needs this-> because the new local already hides the
    // member's name.
    auto trace = this->trace;
    ports.toneCategory = [trace](std::optional<FrontApplication>) {
        trace->note(QStringLiteral("tone.start"));
        auto category = std::make_shared<SharedResult<std::optional<QString>>>();
        // Settled before it is returned, so whoever waits for the category has "other" without
        // delay. Each call makes a fresh result, and the front application is ignored.
        category->succeed(std::optional(QStringLiteral("other")));
        return category;
    };
    return ports;
}

} // namespace quillon::app
