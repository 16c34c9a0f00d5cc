#pragma once
// What the dictation controller asks of the subsystems around it. Each port is the narrow slice
// the controller uses; the struct ControllerPorts holds one of each. The program fills them with
// adapters over the real subsystems (app/ApplicationWiring.cpp); the command-line scene and the
// tests fill what they do not drive with the stand-ins of app/scene/StandIns.h. Every port is
// called on the main executor.

#include "accessibility/ScreenContextRead.h"
#include "core/Clock.h"
#include "core/Result.h"
#include "core/SharedResult.h"
#include "core/Task.h"
#include "pointing/InputEvent.h"
#include "services/RecordingDiag.h"
#include "session/SessionMeta.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon {
class LiveShots;
}

namespace quillon::app {

// The front application as the controller needs it.
struct FrontApplication
{
    qint64 pid = 0;
    QString bundleId;
    QString name;
};

// ---- recording ----

// One recording of the display under the pointer and the microphone into the session's video.
class ScreenRecording
{
public:
    virtual ~ScreenRecording() = default;
    // Microphone level 0..1, at most 25 times a second, from any thread.
    std::function<void(double level)> onLevel;
    // The recording stopped by itself (the microphone or the display went away), with the text
    // that says why; from any thread.
    std::function<void(const QString& reason)> onUnexpectedStop;

    // The failure's message is the text the user is shown.
    virtual Task<Status> start(QString videoFile, std::optional<QPointF> point) = 0;
    // Finishes the file.
    virtual Task<Status> stop() = 0;
    // The same at once, blocking for a bounded time, for an end of the process that cannot wait
    // for the event loop. A recording without a file of its own has nothing to finish.
    virtual Status finishNow() { return {}; }
    virtual double t0() const = 0;
    virtual std::optional<double> firstAudioAt() const = 0;
    virtual QSize videoSize() const = 0;
    virtual std::optional<QString> displayName() const = 0;

    // Where 16 kHz mono 16-bit samples go, with their host time. Set on the main thread, before
    // the start to hear the audio of the start itself; the samples arrive on the recorder's sample
    // queue, and t0() holds from the first of them on.
    using AudioSink = std::function<void(QByteArray samples, double hostTime)>;
    void setAudioSink(AudioSink sink)
    {
        std::lock_guard guard(m_audioLock);
        m_audioSink = std::move(sink);
    }

protected:
    void deliverAudio(QByteArray samples, double hostTime)
    {
        AudioSink sink;
        {
            std::lock_guard guard(m_audioLock);
            sink = m_audioSink;
        }
        if (sink)
            sink(std::move(samples), hostTime);
    }

private:
    std::mutex m_audioLock; // guards m_audioSink
    AudioSink m_audioSink;
};

// The still captures of the other displays and the live shots of the recording.
class ShotTakers
{
public:
    virtual ~ShotTakers() = default;
    // Live shots of input events that ended shortly before `now` (seconds on the recording clock).
    virtual void captureRecent(const std::vector<InputEvent>& events, double now) = 0;
    virtual void stopLiveShots() = 0;
    virtual void stopStills() = 0;
    virtual int pendingStills() const = 0;
    virtual void removeLitFiles() = 0;
    // Still captures whose files could not be written, with the reason.
    virtual QStringList failedStillWrites() const { return {}; }
    // The recording's live shots, for the post-processing to read; none without them.
    virtual std::shared_ptr<LiveShots> liveShots() const { return nullptr; }
};

class RecordingPort
{
public:
    virtual ~RecordingPort() = default;
    virtual std::unique_ptr<ScreenRecording> makeRecording() = 0;
    virtual std::unique_ptr<ShotTakers> makeShotTakers(const QString& sessionFolder) = 0;
};

// Other programs' sound while recording.
class DuckerPort
{
public:
    virtual ~DuckerPort() = default;
    // Lowers other audio `after` seconds from now; restore puts it back, also a duck that a
    // crashed run left in place.
    virtual void duck(double after) = 0;
    virtual void restore() = 0;
    // The restore of a quit: done before returning, or given up after `limitSeconds`.
    virtual void restoreAtQuit([[maybe_unused]] double limitSeconds) { restore(); }
};

// ---- input tracking ----

// What the pill's capture counter is given after each recorded click, drag or point and each
// delivered accessibility fact: the recent events (oldest first, facts filled in), the time
// before which the pill retires what it counted (seconds on the tracker's clock) and the recorded
// display's bounds.
using CaptureObserver = std::function<void(const std::vector<InputEvent>& recent, double since,
                                           const QRectF& displayBounds)>;

class InputTracking
{
public:
    virtual ~InputTracking() = default;
    virtual void start(double t0) = 0;
    virtual Task<std::vector<InputEvent>> stop() = 0;
    virtual std::vector<InputEvent> events() const = 0;
    virtual void refresh() = 0;
    // Set before start; called on the main executor.
    virtual void setCaptureObserver(CaptureObserver observer) = 0;
};

class TrackingPort
{
public:
    virtual ~TrackingPort() = default;
    virtual std::unique_ptr<InputTracking> makeTracker() = 0;
};

// ---- recognition ----

class LiveRecogniser
{
public:
    virtual ~LiveRecogniser() = default;
    virtual bool isCloud() const = 0;
    virtual void setT0(double t0) = 0;
    virtual void push(const QByteArray& samples, double time) = 0;
    // Marks the recogniser stopped and closes its connection; waits for its queue.
    virtual void cancel() = 0;
    // The recorder has delivered its last audio. A recogniser with work left to start (the
    // on-device stream's last segment) starts it now instead of when it is finished.
    virtual void endOfAudio() {}
    // The credential's limit of seconds, cloud only.
    virtual std::optional<int> maxSeconds() const = 0;
};

class ScreenContextRead;

class SpeechPort
{
public:
    virtual ~SpeechPort() = default;
    // Cloud mode with the cloud gate open.
    virtual bool cloudAllowed() const = 0;
    // The on-device model is downloaded and no download runs.
    virtual bool localReady() const = 0;
    // The session's first message waits for the key-down screen read (none: no read is waited
    // for) and carries the screen's terms after the vocabulary.
    virtual std::shared_ptr<LiveRecogniser>
    startCloud(const QString& recordingId, std::shared_ptr<ScreenContextRead> keyDownContext) = 0;
    virtual std::shared_ptr<LiveRecogniser> startLocal() = 0;
    virtual void warmUp() = 0;
    virtual void prewarmOnce() = 0;
    virtual Task<void> unload() = 0;
};

// ---- accessibility and screen context ----

class ScreenContextRead
{
public:
    virtual ~ScreenContextRead() = default;
    // Waits at most until key-down + 1.6 s; writes ".screen-context.json" unless the read found
    // nothing. Blocking: run off the main thread. For a recording that is not post-processed.
    virtual void writeTo(const QString& sessionFolder) = 0;
    // The read itself, which post-processing waits for, keeps and reports in the recording's
    // diagnostics; none where nothing is read.
    virtual std::shared_ptr<quillon::ScreenContextRead> read() const = 0;
};

class AccessibilityPort
{
public:
    virtual ~AccessibilityPort() = default;
    virtual bool trusted() const = 0;
    virtual void promptForTrust() = 0;
    virtual void noteFrontApp(std::optional<qint64> pid) = 0;
    virtual void prepare(qint64 pid, bool front) = 0;
    virtual std::vector<qint64> windowPids() const = 0;
    virtual void setRecording(bool recording) = 0;
    virtual void dictationFinished() = 0;
    virtual void restoreLeftovers() = 0;
    // Waits at most `limit` seconds.
    virtual void restoreAll(double limit) = 0;
    virtual std::shared_ptr<ScreenContextRead> startScreenContext(const FrontApplication& front,
                                                                  double keyDown) = 0;
};

// ---- post-processing ----

// A processed session whose folder would not take its files (a full disk), held in memory only.
struct UnsavedSession
{
    // What "session.md" would have held.
    QString text;
    // Something was heard (the transcript has speech).
    bool heard = false;
    std::optional<QString> transcribeError;
};

struct ProcessingInput
{
    QString sessionFolder;
    std::vector<InputEvent> events;
    SessionMeta meta;
    std::shared_ptr<LiveRecogniser> recogniser;
    std::shared_ptr<ShotTakers> liveShots;
    std::shared_ptr<SharedResult<std::optional<QString>>> toneCategory;
    std::shared_ptr<ScreenContextRead> keyDownContext;
    std::shared_ptr<RecordingDiag> diag;
    // Reports a progress text for the pill.
    std::function<void(const QString&)> setProcessing;
    // Told the session, on any thread, when its files cannot be written; the run then ends with
    // that failure.
    std::function<void(UnsavedSession)> onUnsaved;
    // The recording's file could not be written: only the live recogniser heard it.
    bool fileNotSaved = false;
};

class PostProcessingPort
{
public:
    virtual ~PostProcessingPort() = default;
    // Writes "transcript.json", the shots, "events.jsonl" and "session.md"; gives the path of
    // "session.md", or why the session could not be written.
    virtual Task<Result<QString>> run(ProcessingInput input) = 0;
    // An event of the session was shown (a pointing gesture drawn on screen).
    virtual bool hasShownEvents(const QString& sessionFolder) const = 0;
};

// ---- paste ----

enum class FocusAction { paste, blindPaste, card };
enum class FieldsHidden { no, accessibilityOn, accessibilityOff };

struct FocusDecision
{
    FocusAction action = FocusAction::card;
    std::optional<qint64> frontPID;
    std::optional<qint64> focusPID;
    std::optional<QString> otherApp;
    bool moved = false;
    bool notificationReply = false;
    // Whether the front application exposes no accessibility tree (the choice was then X11's
    // alone), and if so whether the desktop's accessibility was on or off at the time.
    FieldsHidden fieldsHidden = FieldsHidden::no;
    bool isBlind() const { return action == FocusAction::blindPaste; }
};

struct PasteAttempt
{
    double at = 0;
    qint64 pid = 0;
    bool elsewhere = false;
};

enum class PillAction {
    pastedLabel,
    copiedWithCard,
    closeCardPastedLabel,
    missedNotice,
    cancelMissedNotice,
    nothing
};

// One paste under verification.
struct PasteCheckRun
{
    std::uint64_t id = 0;
    qint64 pid = 0;
    std::optional<qint64> fieldPID;
    QString bundleID;
    QStringList lines;
    double since = 0;
    std::optional<double> blindSince;
    bool elsewhere = false;
    QString dir;
    std::function<void()> onMissed;
    std::function<void()> onLate;
    std::function<void()> onLanded;
    std::function<void(const QString& verdict)> onVerdict;
};

class PastePort
{
public:
    virtual ~PastePort() = default;
    // Writes the result's payloads to the pasteboard and starts tracking the target.
    virtual Task<void> setResult(const QString& text, const QString& sessionFolder) = 0;
    virtual void cancelPending() = 0;
    virtual bool autoPasteEnabled() const = 0;
    virtual Task<FocusDecision> decideNow() = 0;
    virtual void writeFocusDiagnostics(RecordingDiag& diag, const FocusDecision& decision) = 0;
    virtual Task<bool> autoPaste(bool blind, std::optional<qint64> expectedPID,
                                 std::optional<qint64> focusPID) = 0;
    // Absolute times in seconds (the wall clock), 0 when never.
    virtual double lastPasteAt() const = 0;
    virtual double genuineReadAt() const = 0;
    virtual double blindWrittenAt() const = 0;
    virtual std::optional<PasteAttempt> takeLastAttempt() = 0;
    virtual bool lastPastedAgentVersion() const = 0;
    virtual std::optional<QString> frontTargetName() const = 0;
    // The application whose notification holds the focused reply field, read in the background
    // and told on the calling executor; none when it cannot be told.
    virtual Task<std::optional<QString>> notificationSource() = 0;
    virtual QString targetKind() const = 0;
    virtual void scheduleCheck(PasteCheckRun run) = 0;
    // A new recording starts: pending verifications go stale, a pending blind paste ends.
    virtual void newRecordingStarting() = 0;
};

// ---- the pill ----

enum class PillPhase { idle, starting, recording, processing, done, notice };

struct PillNotice
{
    QString text;
    std::optional<std::int64_t> tag;
    std::optional<QString> actionTitle;
    // The action's result text, shown in place of the notice.
    std::function<std::optional<QString>()> action;
    QString icon;
    double lifetime = 6;
    bool holdOnHover = false;
    bool dropOnRecording = false;
    bool urgent = false;
    bool wrap = false;
    // What a wrapped text too long for the pill gives way to (see pill::PillNotice).
    QString shorterText;
    // A question to the user: its action's answer stays a little longer.
    bool ask = false;
    std::function<void()> onShow;
};

class PillPort
{
public:
    virtual ~PillPort() = default;
    virtual void setHint(const QString& hint) = 0;
    virtual void setPhase(PillPhase phase, const QString& text = {}) = 0;
    virtual PillPhase phase() const = 0;
    virtual QString doneText() const = 0;
    virtual void showDone(const QString& text, double seconds) = 0;
    virtual void showNotice(PillNotice notice) = 0;
    virtual void dropNotice(std::int64_t tag) = 0;
    // Whether the notice on show, or one waiting, carries the tag.
    virtual bool hasNotice(std::int64_t tag) const = 0;
    // A result with action lines was surely pasted into an agent: the one-time tip about them.
    virtual void showActionLineTip(const QString& result) = 0;
    virtual void showResultCard(const QString& text, const QString& sessionFolder) = 0;
    // Closes the card when it shows this session's result.
    virtual void closeResultCard(const QString& sessionFolder) = 0;
    virtual bool resultCardVisible() const = 0;
    virtual void pushLevel(double level) = 0;
    // The tracker's capture window changed (see CaptureObserver); the pill counts and captions.
    virtual void noteCapture(const std::vector<InputEvent>&, double, const QRectF&) {}
    virtual std::vector<double> levels() const = 0;
    virtual void setElapsed(int seconds) = 0;
    virtual void setRemaining(std::optional<int> seconds) = 0;
    virtual void setUp(std::function<void()> onRecord, std::function<void()> onStop,
                       std::function<void()> onCancel) = 0;
};

// ---- the desktop: permissions, alerts, sounds ----

enum class Cue { start, stop };

struct Alert
{
    QString messageKey;
    QString informative;
    QStringList buttons; // texts; empty gives the one default button
};

class DesktopPort
{
public:
    virtual ~DesktopPort() = default;
    // Hears application launches, quits and activations from now on, for the program's life, so
    // that the first paste's observer does not wait for the watch to come in place.
    virtual void watchApplications() = 0;
    virtual std::optional<FrontApplication> frontApplication() const = 0;
    virtual std::optional<QPointF> pointerPosition() const = 0;
    virtual bool screenCaptureAllowed() const = 0;
    virtual void requestScreenCapture() = 0;
    virtual Task<bool> microphoneAllowed() = 0;
    // Runs modally; gives the index of the chosen button (0 the first).
    virtual int runAlert(const Alert& alert) = 0;
    virtual bool showsModalWindow() const = 0;
    virtual void bringModalWindowForward() = 0;
    virtual bool modifiersHeld() const = 0;
    virtual void beep() = 0;
    virtual void playCue(Cue cue) = 0;
    virtual void playCountdownCue() = 0;
    virtual void openAddress(const QString& address) = 0;
    virtual void quitApplication() = 0;
};

// ---- records ----

class RecordsPort
{
public:
    virtual ~RecordsPort() = default;
    virtual void recordHistory(const QString& sessionFolder, bool pasted) = 0;
    // The session's counts for its diagnostics, read from the folder.
    virtual RecordingCounts recordingCounts(const QString& sessionFolder) const = 0;
    virtual void trackEvent(const QString& type, const JsonObject& props) = 0;
    virtual void sweepSessions(const std::optional<QString>& keeping) = 0;
    virtual std::optional<QString> latestSessionWithResult() const = 0;
    virtual Result<QString> newSessionDir() = 0;
    // Where a dictation goes on when its session folder cannot be made; see SessionStore.h.
    virtual Result<QString> newScratchSessionDir() = 0;
    // Launch: the launch event and crash reports; the move of an earlier product's data; the
    // agent guide, the retention sweep and the share copies (blocking, off the main thread).
    virtual void startTelemetry() = 0;
    virtual void migrateLegacy() = 0;
    virtual void launchCleanUps() = 0;
    // Launch: the sessions an earlier run left unfinished (it ended while recording or
    // processing) recovered into the history, which is then reloaded; the folders made from
    // `launchedAt` on are this run's own and left alone. Blocking, off the main thread; gives the
    // recovered sessions the user is still to be told of, those of an earlier launch that ended
    // before it told included.
    virtual QStringList recoverInterruptedSessions(WallTime launchedAt) = 0;
    // The user has been told of these recovered sessions. Blocking, off the main thread.
    virtual void recoveryTold(const QStringList& folders) = 0;
};

// ---- later work: each does nothing visible until its subsystem lands ----

class LearnerPort
{
public:
    virtual ~LearnerPort() = default;
    virtual void settle(bool nextRecording, const std::optional<QString>& reason) = 0;
    virtual void startWatching(const QString& pasted, const QString& sessionFolder) = 0;
    virtual void settleAllAtQuit() = 0;
    // The user's edits of a closed result card: the speech texts before and after, each joined by
    // blank lines, and the before text's lines. Main thread.
    virtual void learnFromEdit(const QString& before, const QString& after,
                               const QStringList& chunks) = 0;
};

class ContributionPort
{
public:
    virtual ~ContributionPort() = default;
    virtual void start(std::function<bool()> isBusy) = 0;
    virtual void writeMarker(const QString& sessionFolder, bool local) = 0;
    virtual void enqueue(const QString& sessionFolder) = 0;
    virtual void removeMarker(const QString& sessionFolder) = 0;
};

class OnboardingPort
{
public:
    virtual ~OnboardingPort() = default;
    virtual void launch() = 0;
    virtual bool isPracticing() const = 0;
    virtual bool windowVisible() const = 0;
    virtual void recordingStarted() = 0;
    virtual void talkKeyReleased() = 0;
    // A press of the talk key ended (the practice tells a tap from a hold).
    virtual void talkKeyPressEnded(double heldSeconds) = 0;
    // The onboarding shows a step before the practice: the talk key's presses start nothing.
    virtual bool talkKeyPracticeOnly() const = 0;
    virtual void dictationFinished(bool pasted, const QString& sessionFolder) = 0;
    // The try-it step shows this dictation's result in a card of its own.
    virtual bool showsResult(const QString& sessionFolder) const = 0;
    virtual void promptSignIn() = 0;
};

class AccountPort
{
public:
    virtual ~AccountPort() = default;
    virtual bool signedIn() const = 0;
    virtual bool signInServiceDown() const = 0;
    virtual void startObservers(std::function<bool()> isBusy) = 0;
    virtual Task<void> probeSignIn() = 0;
    virtual void probeIfDue() = 0;
    virtual void checkIfStale(double seconds) = 0;
    virtual void handleCallback(const QString& url) = 0;
};

enum class MainPage { none, home, general, recording, account };

class WindowsPort
{
public:
    virtual ~WindowsPort() = default;
    virtual void showMain(MainPage page) = 0;
    virtual void updateActivationPolicy() = 0;
    virtual void startPrefs() = 0;
    virtual void startUpdater(std::function<bool()> isBusy) = 0;
    virtual void checkForUpdates() = 0;
    virtual void showFeedback() = 0;
    virtual void pauseAllPlayback() = 0;
    virtual bool registerLaunchAtLogin() = 0;
    virtual bool launchAtLoginRegistered() const = 0;
};

// The talk keys and hot keys, as the launch wires them.
struct TalkKeyCallbacks
{
    std::function<void()> toggle;
    std::function<void()> pasteLast;
    std::function<void()> onStart;
    std::function<void()> onStop;
    // The talk key's press that started the dictation was a chord with other input.
    std::function<void()> onDiscard;
    std::function<bool()> isRecording;
    // A press of the talk key ended after being held that long.
    std::function<void(double heldSeconds)> onTalkKeyReleased;
    // The talk key's presses are only reported; none starts a dictation.
    std::function<bool()> practiceOnly;
};

class KeysPort
{
public:
    virtual ~KeysPort() = default;
    virtual void start(TalkKeyCallbacks callbacks) = 0;
    virtual bool fnHotkeyEnabled() const = 0;
    virtual QString talkShortcutText() const = 0;
    virtual QString toggleShortcutText() const = 0;
    virtual QString pasteLastShortcutText() const = 0;
    virtual bool pasteLastRegistered() const = 0;
    // While the talk key uses fn: the name of a running application known to take fn.
    virtual std::optional<QString> fnTakerName() const = 0;
    // What to tell the user when the desktop keeps global keys from working.
    virtual std::optional<QString> globalKeysNotice() const = 0;
    // Whether the talk key is down now: its release then decides the dictation.
    virtual bool talkKeyHeld() const = 0;
};

struct ControllerPorts
{
    std::shared_ptr<RecordingPort> recording;
    std::shared_ptr<DuckerPort> ducker;
    std::shared_ptr<TrackingPort> tracking;
    std::shared_ptr<SpeechPort> speech;
    std::shared_ptr<AccessibilityPort> accessibility;
    std::shared_ptr<PostProcessingPort> postProcessing;
    std::shared_ptr<PastePort> paste;
    std::shared_ptr<PillPort> pill;
    std::shared_ptr<DesktopPort> desktop;
    std::shared_ptr<RecordsPort> records;
    std::shared_ptr<LearnerPort> learner;
    std::shared_ptr<ContributionPort> contribution;
    std::shared_ptr<OnboardingPort> onboarding;
    std::shared_ptr<AccountPort> account;
    std::shared_ptr<WindowsPort> windows;
    std::shared_ptr<KeysPort> keys;
    // The tone category of the front application, worked out off the main thread.
    std::function<std::shared_ptr<SharedResult<std::optional<QString>>>(
        std::optional<FrontApplication>)>
        toneCategory;
};

} // namespace quillon::app
