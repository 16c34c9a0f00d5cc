#pragma once
// The dictation state machine: one dictation at a time from the talk key through starting,
// recording, stopping and processing to delivery, records and back to idle. Everything here runs
// on the main executor; the subsystems are reached through ControllerPorts. Callbacks handed to
// long-lived components and timers hold the controller weakly.

#include "app/CancelledRecording.h"
#include "app/ControllerPorts.h"
#include "app/MainDeadline.h"
#include "core/ProcessExit.h"
#include "core/Timer.h"
#include "platform/Defaults.h"

#include <QString>

#include <memory>
#include <optional>
#include <set>

namespace quillon::app {

enum class DictationPhase { idle, starting, recording, stopping, processing };

struct DictationState
{
    DictationPhase phase = DictationPhase::idle;
    WallTime recordingStartedAt{}; // recording only
    QString progress;              // processing only

    static DictationState idle() { return {}; }
    static DictationState starting() { return {DictationPhase::starting}; }
    static DictationState recording(WallTime at) { return {DictationPhase::recording, at}; }
    static DictationState stopping() { return {DictationPhase::stopping}; }
    static DictationState processing(QString text)
    {
        return {DictationPhase::processing, {}, std::move(text)};
    }
};

QString phaseName(DictationPhase phase);

// Whether the pill counts down with `remaining` seconds left of a cap of `cap` seconds.
bool countdownShown(int cap, int remaining);

// Time limits the recorder's own operations do not promise: a start or stop past them ends as a
// failure instead of leaving the controller starting or stopping for ever.
inline constexpr double kRecorderStartLimit = 15.0;
inline constexpr double kRecorderStopLimit = 15.0;
// How long a note shows in the pill.
inline constexpr double kNoteSeconds = 6.0;
// How long a signal to end waits for the dictation under way to be delivered.
inline constexpr double kOrderlyEndLimit = 5.0;

// What a cancel leaves: the pill's cancel keeps the recording a minute to be taken back; a
// talk-key press that turned out to be a chord with other input leaves nothing.
enum class CancelEnding { restorable, discarded };

class DictationController : public std::enable_shared_from_this<DictationController>
{
public:
    explicit DictationController(ControllerPorts ports);
    ~DictationController();
    DictationController(const DictationController&) = delete;
    DictationController& operator=(const DictationController&) = delete;

    const DictationState& state() const { return m_state; }
    bool flash() const { return m_flash; }
    const ControllerPorts& ports() const { return m_ports; }
    CancelledRecording& cancelled() { return m_cancelled; }
    const CancelledRecording& cancelled() const { return m_cancelled; }
    // Redraws the menu-bar item; the status item installs it.
    std::function<void()> refreshStatusItem = [] {};

    // ---- entry points (the talk keys, hot keys, pill and menu) ----
    void toggle();
    void startRequest();             // Fn key, mouse key and the pill's record
    void stopRequest();              // their release and the pill's stop
    void cancelRequest();            // the pill's cancel
    void discardRequest();           // a talk-key press that turned out to be a chord
    bool isRecordingForKeys() const; // starting or recording
    bool isBusyForNudge() const;     // anything but idle
    void pasteLast();
    void restoreCancelled();
    // Quit from the menu: a recording is stopped (and processed) first.
    void quit();
    // A signal to end (a shutdown, a logout, a closed terminal): the recording under way is
    // stopped and its text made and delivered, then the program quits. Past kOrderlyEndLimit, or
    // at a second signal, it quits at once and leaves the recording on disk for the next start
    // to offer.
    void endInOrder();

    bool isBusy() const;
    void setProcessing(const QString& text);
    void showNote(const QString& text);
    // Sessions an earlier run left unfinished were recovered: where they are and what to do.
    // `told` runs once the notice has shown its time, so that a run ended before then leaves
    // them to be told by the next.
    void tellRecovered(std::function<void()> told);
    // The settings file could not be used: where this run's changes are kept instead.
    void tellUnusableSettings(const platform::UnusableSettingsFile& file);
    void refreshPill();
    // A setting changed: the tracker, the menu-bar item and the pill follow.
    void settingsChanged();

    // ---- the road (public for the launch, the menu and tests) ----
    Task<void> startRecording(std::optional<QPointF> point);
    Task<void> stopRecording();
    Task<void> cancelRecording(CancelEnding ending = CancelEnding::restorable);

private:
    // A warning whose text wraps (giving way to `shorterText` where it cannot show whole) and
    // whose "View" button runs `view`, then says it opened.
    static PillNotice warningWithView(QString text, QString shorterText, double lifetime,
                                      std::function<void()> view);
    // The view of a warning that leads to the history: the main window's home page.
    std::function<void()> showHome();

    friend struct ControllerAccess;

    void changeState(DictationState next);
    void abandonStart();
    // The process ends from inside a library (the X server went away): the recording's file is
    // completed and its side files written, without the event loop.
    void keepRecordingAtExit(ScreenRecording& recorder, const QString& folder) const;
    // The end of endInOrder() that waits no longer.
    void quitKeepingRecording();
    std::weak_ptr<DictationController> weak() { return weak_from_this(); }

    // start
    void recordingTick(std::shared_ptr<struct TickFlags> flags);
    int recordingCap() const;
    void scheduleCapStop();
    void liveShotTick();

    // stop and processing
    // A failed write of the events is noted in the diagnostics, when there are any.
    void writeSideFiles(const QString& folder, const std::vector<InputEvent>& events,
                        const SessionMeta& meta, RecordingDiag* diag) const;
    SessionMeta buildMeta(const ScreenRecording& recorder, bool withDisplayName) const;
    // What the user is told once a dictation has ended, beside its outcome.
    struct AfterNotes
    {
        std::optional<QString> stoppedBecause; // the recording stopped by itself
        std::optional<QString> notSaved;       // why the recording could not be saved
    };
    Task<void> runProcessing(ProcessingInput input, AfterNotes notes = {});
    void armSlowWatchdog(const std::shared_ptr<RecordingDiag>& diag, const QString& folder);

    // delivery and endings
    Task<void> finishDictation(QString folder, QString markdown,
                               std::shared_ptr<RecordingDiag> diag);
    Task<void> deliver(QString folder, QString text, std::shared_ptr<RecordingDiag> diag);
    // The end of a dictation whose session could not be written: its text is still delivered.
    Task<void> finishUnsaved(QString folder, UnsavedSession session,
                             std::shared_ptr<RecordingDiag> diag);
    // What the user is told of a session file that could not be written.
    static QString notSavedReason(const QString& folder, const QString& failure);
    void tellAfterNotes(const AfterNotes& notes);
    void commonTail(const QString& folder, RecordingDiag& diag, bool pasted, bool practising,
                    std::optional<QString> claim, std::optional<int> claimWaitMs,
                    const std::function<void()>& pillOutcome);
    void nothingEnding(const QString& folder, RecordingDiag& diag);
    void failedEnding(const QString& folder, RecordingDiag& diag, const QString& reason);
    void failDictation(const QString& folder, RecordingDiag& diag, const QString& description);
    void finishRecords(const QString& folder, RecordingDiag& diag);
    void tailCleanUp(const QString& folder);
    void applyPillAction(PillAction action, const QString& label,
                         const std::optional<QString>& text, const QString& folder);
    Task<QString> waitForPasteClaim(int& waitedMs);
    void schedulePasteCheck(const QString& text, const QString& folder,
                            const std::optional<FocusDecision>& decision, bool blind,
                            double pasteStart, bool cardFlag, const QString& label);
    // A paste into a notification's reply field: the caption names the application whose
    // notification it was, once the background read tells it. `label` is the caption the pill's
    // outcome shows; `shown` the one this dictation put on the pill.
    Task<void> relabelForNotificationReply(std::shared_ptr<QString> label, QString shown);
    void offerActionLineTip(const QString& verdict, const QString& text, bool agentVersion);
    void showCopied(const std::optional<QString>& text, const QString& folder);
    // Once per run for each cause: the application pasted into blind exposes no text fields to
    // accessibility.
    void tellFieldsHiddenOnce(const QString& application, FieldsHidden hidden);

    ControllerPorts m_ports;
    CancelledRecording m_cancelled;

    DictationState m_state;
    double m_stateChangedAt = 0;
    double m_keyDownAt = 0;
    std::shared_ptr<ScreenContextRead> m_keyDownContext;
    bool m_stopWhenStarted = false;
    std::optional<CancelEnding> m_cancelWhenStarted;
    bool m_flash = false;
    bool m_signInLaterShown = false;
    // The causes of hidden fields already told, each told once: after the desktop's switch was
    // turned on, an application that still hides its fields gets the word that holds then.
    std::set<FieldsHidden> m_fieldsHiddenTold;

    // The recording under way; all empty between dictations.
    std::shared_ptr<ScreenRecording> m_recorder;
    std::shared_ptr<InputTracking> m_tracker;
    std::shared_ptr<LiveRecogniser> m_recogniser;
    std::shared_ptr<ShotTakers> m_shots;
    Timer m_liveTimer;
    Timer m_tickTimer;
    Timer m_capTimer;
    std::optional<QString> m_sessionDir;
    // Why the recording under way is not kept (its session folder could not be made), until its
    // stop takes it.
    std::optional<QString> m_unkeptBecause;
    // Why the recording under way stopped by itself, until its stop takes it.
    std::optional<QString> m_stoppedBecause;
    // Armed from the start of a recording until its file is complete.
    std::unique_ptr<UnplannedExitRescue> m_exitRescue;
    WallTime m_startedAt{};

    Timer m_finishedMarkTimer;
    // Set by a signal to end: the program quits once the dictation is back to idle, or when
    // m_endTimer runs out.
    bool m_ending = false;
    Timer m_endTimer;
};

} // namespace quillon::app
