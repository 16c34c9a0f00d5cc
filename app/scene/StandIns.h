#pragma once
// Stand-ins behind the controller's ports, for what the command-line scene and the tests do not
// drive through the real subsystems. Each does nothing visible outside the process: the recorder
// writes a placeholder video, the recogniser and post-processing give a scripted text, the paste
// puts the text on an in-process pasteboard. Every call is noted in a CallTrace, which the tests
// read as the order of the road. The learner, contribution, onboarding, account, windows and
// updater only note calls.

#include "app/ControllerPorts.h"

#include <QStringList>

#include <memory>

namespace quillon::app {

// The calls the stand-ins saw, in order ("recorder.start", "pill.phase recording", ...).
class CallTrace
{
public:
    void note(const QString& call) { m_calls.append(call); }
    const QStringList& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    // The calls that start with the prefix, in order.
    QStringList matching(const QString& prefix) const;
    // Whether the calls hold these in this order (other calls may come between).
    bool inOrder(const QStringList& expected) const;

private:
    QStringList m_calls;
};

using SharedTrace = std::shared_ptr<CallTrace>;

// A port's stand-in that notes its calls in the trace.
template<class Port> class Traced : public Port
{
public:
    explicit Traced(SharedTrace trace)
        : m_trace(std::move(trace))
    {
    }

protected:
    SharedTrace m_trace;
};

// The process id of the stand-in desktop's front application.
inline constexpr qint64 kStandInFrontPid = 4242;

class StandInRecording : public Traced<RecordingPort>
{
public:
    using Traced::Traced;
    std::unique_ptr<ScreenRecording> makeRecording() override;
    std::unique_ptr<ShotTakers> makeShotTakers(const QString& sessionFolder) override;

    // Script: seconds the start and stop take, failures, and whether a video is written.
    double startSeconds = 0;
    double stopSeconds = 0;
    bool failStart = false;
    bool failStop = false;
    bool writeVideo = true;
    int pendingStills = 0;
    // When the first microphone buffer arrives after the recording's origin; none when none does.
    std::optional<double> firstAudioSeconds = 0.05;
};

class StandInDucker : public Traced<DuckerPort>
{
public:
    using Traced::Traced;
    void duck(double after) override;
    void restore() override;
};

class StandInTracking : public Traced<TrackingPort>
{
public:
    using Traced::Traced;
    std::unique_ptr<InputTracking> makeTracker() override;
    std::vector<InputEvent> events; // what every tracker reports at its stop
};

class StandInSpeech : public Traced<SpeechPort>
{
public:
    using Traced::Traced;
    bool cloudAllowed() const override { return cloud; }
    bool localReady() const override { return localModel; }
    std::shared_ptr<LiveRecogniser>
    startCloud(const QString& recordingId,
               std::shared_ptr<ScreenContextRead> keyDownContext) override;
    std::shared_ptr<LiveRecogniser> startLocal() override;
    void warmUp() override;
    void prewarmOnce() override;
    Task<void> unload() override;

    bool cloud = false;
    bool localModel = false;
    std::optional<int> maxSeconds;
    std::shared_ptr<ScreenContextRead> cloudScreenContext; // what the last cloud start was given
};

class StandInAccessibility : public Traced<AccessibilityPort>
{
public:
    using Traced::Traced;
    bool trusted() const override { return isTrusted; }
    void promptForTrust() override;
    void noteFrontApp(std::optional<qint64> pid) override;
    void prepare(qint64 pid, bool front) override;
    std::vector<qint64> windowPids() const override { return {}; }
    void setRecording(bool recording) override;
    void dictationFinished() override;
    void restoreLeftovers() override;
    void restoreAll(double limit) override;
    std::shared_ptr<ScreenContextRead> startScreenContext(const FrontApplication& front,
                                                          double keyDown) override;

    bool isTrusted = true;
    std::shared_ptr<ScreenContextRead> lastScreenContext; // the last key-down read started
};

// Writes "transcript.json" with the scripted text as one segment and "session.md" with the text.
class StandInPostProcessor : public Traced<PostProcessingPort>
{
public:
    using Traced::Traced;
    Task<Result<QString>> run(ProcessingInput input) override;
    bool hasShownEvents(const QString& sessionFolder) const override;

    std::optional<QString> text = QStringLiteral("Hello from the stand-in.");
    std::optional<QString> transcribeError;
    double seconds = 0;
    // Ends the run with kFailure as its Unwritable error.
    bool fail = false;
    static constexpr char kFailure[] = "the stand-in post-processing was told to fail";
    bool writeSessionFile = true;
};

class StandInPaste : public Traced<PastePort>
{
public:
    using Traced::Traced;
    Task<void> setResult(const QString& text, const QString& sessionFolder) override;
    void cancelPending() override;
    bool autoPasteEnabled() const override { return m_autoPaste; }
    Task<FocusDecision> decideNow() override;
    void writeFocusDiagnostics(RecordingDiag& diag, const FocusDecision& decision) override;
    Task<bool> autoPaste(bool blind, std::optional<qint64> expectedPID,
                         std::optional<qint64> focusPID) override;
    double lastPasteAt() const override { return m_lastPasteAt; }
    double genuineReadAt() const override { return m_genuineReadAt; }
    double blindWrittenAt() const override { return 0; }
    std::optional<PasteAttempt> takeLastAttempt() override { return std::nullopt; }
    bool lastPastedAgentVersion() const override { return false; }
    std::optional<QString> frontTargetName() const override { return std::nullopt; }
    Task<std::optional<QString>> notificationSource() override;
    QString targetKind() const override { return QStringLiteral("text"); }
    void scheduleCheck(PasteCheckRun run) override;
    void newRecordingStarting() override;

    // The in-process pasteboard.
    QString pasteboard;
    bool m_autoPaste = true;
    FocusDecision decision{FocusAction::paste, kStandInFrontPid};
    // What the focused notification's texts name, and the seconds its reading takes.
    std::optional<QString> notificationSourceName;
    double notificationSourceSeconds = 0;
    // Seconds after the paste keystroke at which the target reads the pasteboard; none: never.
    std::optional<double> targetReadsAfter = 0.0;
    // The latest paste check handed over; its verdicts are the test's to give.
    std::optional<PasteCheckRun> scheduledCheck;

    double m_lastPasteAt = 0;
    double m_genuineReadAt = 0;
};

class StandInPill : public Traced<PillPort>
{
public:
    using Traced::Traced;
    void setHint(const QString& hint) override { m_hint = hint; }
    void setPhase(PillPhase phase, const QString& text = {}) override;
    PillPhase phase() const override { return m_phase; }
    QString doneText() const override { return m_doneText; }
    void showDone(const QString& text, double seconds) override;
    void showNotice(PillNotice notice) override;
    void dropNotice(std::int64_t tag) override;
    bool hasNotice(std::int64_t tag) const override;
    void showActionLineTip(const QString&) override
    {
        m_trace->note(QStringLiteral("pill.actionLineTip"));
    }
    void showResultCard(const QString& text, const QString& sessionFolder) override;
    void closeResultCard(const QString& sessionFolder) override;
    bool resultCardVisible() const override { return m_cardFolder.has_value(); }
    void pushLevel(double level) override;
    std::vector<double> levels() const override { return m_levels; }
    void setElapsed(int seconds) override { elapsed = seconds; }
    void setRemaining(std::optional<int> seconds) override { remaining = seconds; }
    void setUp(std::function<void()> onRecord, std::function<void()> onStop,
               std::function<void()> onCancel) override;

    const QString& hint() const { return m_hint; }
    std::vector<PillNotice> notices; // shown and not dropped
    int elapsed = 0;
    std::optional<int> remaining;
    std::function<void()> onRecord, onStop, onCancel;

    QString m_hint;
    PillPhase m_phase = PillPhase::idle;
    QString m_doneText;
    std::optional<QString> m_cardFolder;
    std::vector<double> m_levels;
};

class StandInDesktop : public Traced<DesktopPort>
{
public:
    using Traced::Traced;
    void watchApplications() override;
    std::optional<FrontApplication> frontApplication() const override { return front; }
    std::optional<QPointF> pointerPosition() const override { return QPointF(10, 10); }
    bool screenCaptureAllowed() const override { return screenCapture; }
    void requestScreenCapture() override;
    Task<bool> microphoneAllowed() override;
    int runAlert(const Alert& alert) override;
    bool showsModalWindow() const override { return modalWindow; }
    void bringModalWindowForward() override;
    bool modifiersHeld() const override { return modifiersHeldChecks-- > 0; }
    void beep() override;
    void playCue(Cue cue) override;
    void playCountdownCue() override;
    void openAddress(const QString& address) override;
    void quitApplication() override;

    std::optional<FrontApplication> front =
        FrontApplication{kStandInFrontPid, "org.example.Editor", "Editor"};
    bool screenCapture = true;
    bool microphone = true;
    bool modalWindow = false;
    int alertAnswer = 1;
    // Every alert run, in order.
    std::vector<Alert> alerts;
    mutable int modifiersHeldChecks = 0;
    std::function<void()> onQuit;
};

class StandInRecords : public Traced<RecordsPort>
{
public:
    using Traced::Traced;
    void recordHistory(const QString& sessionFolder, bool pasted) override;
    // Read from the folder as the real records do: the controller's tests check the records.
    RecordingCounts recordingCounts(const QString& sessionFolder) const override;
    void trackEvent(const QString& type, const JsonObject& props) override;
    void sweepSessions(const std::optional<QString>& keeping) override;
    std::optional<QString> latestSessionWithResult() const override;
    Result<QString> newSessionDir() override;
    Result<QString> newScratchSessionDir() override;
    void startTelemetry() override;
    void migrateLegacy() override;
    void launchCleanUps() override {}
    QStringList recoverInterruptedSessions(WallTime) override { return recovered; }
    void recoveryTold(const QStringList& folders) override { told += folders; }

    std::vector<std::pair<QString, JsonObject>> events;
    // How many sessions of an earlier run the launch recovers.
    QStringList recovered;
    // The recovered sessions the program counted as told.
    QStringList told;
};

// ---- later work: note the call, nothing else ----

class StandInLearner : public Traced<LearnerPort>
{
public:
    using Traced::Traced;
    void settle(bool nextRecording, const std::optional<QString>& reason) override;
    void startWatching(const QString& pasted, const QString& sessionFolder) override;
    void settleAllAtQuit() override;
    // Notes the call only: the user's texts stay out of the trace.
    void learnFromEdit(const QString& before, const QString& after,
                       const QStringList& chunks) override;
};

class StandInContribution : public Traced<ContributionPort>
{
public:
    using Traced::Traced;
    void start(std::function<bool()> isBusy) override;
    void writeMarker(const QString& sessionFolder, bool local) override;
    void enqueue(const QString& sessionFolder) override;
    void removeMarker(const QString& sessionFolder) override;
};

class StandInOnboarding : public Traced<OnboardingPort>
{
public:
    using Traced::Traced;
    void launch() override;
    bool isPracticing() const override { return practising; }
    bool windowVisible() const override { return false; }
    void recordingStarted() override;
    void talkKeyReleased() override;
    void talkKeyPressEnded(double) override {}
    bool talkKeyPracticeOnly() const override { return false; }
    void dictationFinished(bool pasted, const QString& sessionFolder) override;
    // On the try-it step the dictation finished last is the one shown, as the onboarding's is.
    bool showsResult(const QString& sessionFolder) const override
    {
        return onTryItStep && sessionFolder == m_finished;
    }
    void promptSignIn() override;

    bool practising = false;
    bool onTryItStep = false;

private:
    QString m_finished;
};

class StandInAccount : public Traced<AccountPort>
{
public:
    using Traced::Traced;
    bool signedIn() const override { return isSignedIn; }
    bool signInServiceDown() const override { return serviceDown; }
    void startObservers(std::function<bool()> isBusy) override;
    Task<void> probeSignIn() override;
    void probeIfDue() override;
    void checkIfStale(double seconds) override;
    void handleCallback(const QString& url) override;

    bool isSignedIn = true; // until the account lands, nothing asks for a sign-in
    bool serviceDown = false;
};

class StandInWindows : public Traced<WindowsPort>
{
public:
    using Traced::Traced;
    void showMain(MainPage page) override;
    void updateActivationPolicy() override;
    void startPrefs() override;
    void startUpdater(std::function<bool()> isBusy) override;
    void checkForUpdates() override;
    void showFeedback() override;
    void pauseAllPlayback() override;
    bool registerLaunchAtLogin() override;
    bool launchAtLoginRegistered() const override { return registered; }

    bool registered = false;
};

class StandInKeys : public Traced<KeysPort>
{
public:
    using Traced::Traced;
    void start(TalkKeyCallbacks callbacks) override;
    bool fnHotkeyEnabled() const override { return false; }
    QString talkShortcutText() const override { return QStringLiteral("Right Ctrl"); }
    QString toggleShortcutText() const override { return QStringLiteral("Ctrl+Alt+R"); }
    QString pasteLastShortcutText() const override { return QStringLiteral("Ctrl+Alt+V"); }
    bool pasteLastRegistered() const override { return false; }
    std::optional<QString> fnTakerName() const override { return std::nullopt; }
    std::optional<QString> globalKeysNotice() const override { return std::nullopt; }
    bool talkKeyHeld() const override { return false; }

    TalkKeyCallbacks callbacks;
};

// Every port filled with its stand-in, sharing one trace.
struct StandInSet
{
    SharedTrace trace = std::make_shared<CallTrace>();
    std::shared_ptr<StandInRecording> recording = std::make_shared<StandInRecording>(trace);
    std::shared_ptr<StandInDucker> ducker = std::make_shared<StandInDucker>(trace);
    std::shared_ptr<StandInTracking> tracking = std::make_shared<StandInTracking>(trace);
    std::shared_ptr<StandInSpeech> speech = std::make_shared<StandInSpeech>(trace);
    std::shared_ptr<StandInAccessibility> accessibility =
        std::make_shared<StandInAccessibility>(trace);
    std::shared_ptr<StandInPostProcessor> postProcessing =
        std::make_shared<StandInPostProcessor>(trace);
    std::shared_ptr<StandInPaste> paste = std::make_shared<StandInPaste>(trace);
    std::shared_ptr<StandInPill> pill = std::make_shared<StandInPill>(trace);
    std::shared_ptr<StandInDesktop> desktop = std::make_shared<StandInDesktop>(trace);
    std::shared_ptr<StandInRecords> records = std::make_shared<StandInRecords>(trace);
    std::shared_ptr<StandInLearner> learner = std::make_shared<StandInLearner>(trace);
    std::shared_ptr<StandInContribution> contribution =
        std::make_shared<StandInContribution>(trace);
    std::shared_ptr<StandInOnboarding> onboarding = std::make_shared<StandInOnboarding>(trace);
    std::shared_ptr<StandInAccount> account = std::make_shared<StandInAccount>(trace);
    std::shared_ptr<StandInWindows> windows = std::make_shared<StandInWindows>(trace);
    std::shared_ptr<StandInKeys> keys = std::make_shared<StandInKeys>(trace);

    ControllerPorts ports() const;
};

} // namespace quillon::app
