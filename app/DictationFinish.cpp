// The end of a dictation: the outcome, the delivery of a result, and the four endings that write
// the records and return to idle.

#include "app/DictationController.h"
#include "app/ProcessSetup.h"

#include "core/Files.h"
#include "core/Text.h"
#include "learning/SpokenParagraphs.h"
#include "paste/ClipNotes.h"
#include "services/L.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "speech/TranscriptOutput.h"

#include <QDir>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cmath>

namespace quillon::app {

namespace {

// How long the pasted label stays; the reply caption in relabelForNotificationReply is shown
// afresh for the same time.
constexpr double kPastedSeconds = 2.5;
constexpr double kCopiedSeconds = 4.0;
constexpr double kNothingSeconds = 2.5;
constexpr double kMissedNoticeSeconds = 8.0;
constexpr double kFailedNoticeSeconds = 10.0;
constexpr double kUnreadableNoticeSeconds = 8.0;
constexpr double kFieldsHiddenNoticeSeconds = 10.0;
constexpr double kAfterNoteSeconds = 10.0;
// Below this much room a folder that refused a session's files is full: it says so rather than
// the system's words.
constexpr qint64 kRoomForASession = 1 << 20;
constexpr double kFinishedMarkSeconds = 4.0;
// With a poll every 0.02 s, the wait for a claim makes about 15 checks before it gives up.
constexpr double kClaimWait = 0.3;
constexpr double kClaimPoll = 0.02;
// A paste attempt older than this, or made in another process, is not taken as the starting time
// of the paste check.
constexpr double kAttemptBaselineSeconds = 3.0;
// The same value stands in app/DictationController.cpp, where the start of a dictation drops the
// notice by it; change both together.
constexpr std::int64_t kMissedPasteTag = 39511;
constexpr int kCheckLineLength = 24;
constexpr int kCheckLineMinimum = 3;

// An urgent notice waits for a done label to end; one that tells about the same dictation
// replaces the label instead.
void showInPlaceOfTheDoneLabel(PillPort& pill, PillNotice notice)
{
    // Only a done label is cleared. In any other phase the pill keeps what it shows and decides
    // itself when the notice comes.
    if (pill.phase() == PillPhase::done)
        pill.setPhase(PillPhase::idle);
    pill.showNotice(std::move(notice));
}

// No value means the read failed; a file that is empty still gives an empty string. Callers rely
// on the difference.
std::optional<QString> readUtf8(const QString& path)
{
    const Result<QByteArray> bytes = SessionFiles::readSessionPart(path);
    return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

std::optional<TranscriptOutput> readTranscript(const QString& folder)
{
    return TranscriptOutput::readFile(QDir(folder).filePath(SessionFiles::kTranscript));
}

// Counts names made of digits and a lower-case .jpg ending: 12.jpg counts, 12-a.jpg and 12.JPG do
// not. A folder that does not exist gives 0.
int numberedShots(const QString& folder)
{
    static const QRegularExpression shot(QStringLiteral("^\\d+\\.jpg$"));
    int count = 0;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        count += shot.match(name).hasMatch() ? 1 : 0;
    return count;
}

// Seconds on the wall clock, for comparison with the times of paste attempts. Do not mix them with
// uptime, which waitForPasteClaim uses.
double wallSeconds()
{
    return std::chrono::duration<double>(currentClock().wallTime().time_since_epoch()).count();
}

// The lines the paste check looks for: each spoken paragraph cut to 24 characters, longer than 3.
QStringList checkLines(const QString& text)
{
    QStringList lines;
    for (QString paragraph : CorrectionRules::speechParagraphs(text)) {
        // Spaces, invisible characters and line ends are evened out before the cut, so that the 24
        // places go to what remains. Counting graphemes keeps an accented letter or emoji whole.
        // "Yes" has 3 and is dropped, "Okay" has 4 and stays.
        paragraph.replace(QChar(0x00A0), QLatin1Char(' '));
        paragraph = text::stripZeroWidth(paragraph);
        paragraph.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QString line = text::cutGraphemes(paragraph, kCheckLineLength);
        if (text::graphemeCount(line) > kCheckLineMinimum)
            lines.append(line);
    }
    return lines;
}

} // namespace

// Chooses the ending from the transcript, the shown events and the result file. No shown events
// and no segments means nothing was heard, or a failure if the transcript carries an error. Shown
// events alone are enough to go on to the result.
Task<void> DictationController::finishDictation(QString folder, QString markdown,
                                                std::shared_ptr<RecordingDiag> diag)
{
    const std::optional<TranscriptOutput> transcript = readTranscript(folder);
    const bool shown = m_ports.postProcessing->hasShownEvents(folder);
    if (!shown && (!transcript || (transcript->segments.empty() && !transcript->transcribeError))) {
        nothingEnding(folder, *diag);
        co_return;
    }
    // The transcript can be read here without a test: with no shown events, the check above has
    // already returned if it was absent.
    if (!shown && transcript->segments.empty() && transcript->transcribeError) {
        failedEnding(folder, *diag, *transcript->transcribeError);
        co_return;
    }
    const std::optional<QString> text = readUtf8(markdown);
    if (!text) {
        // Never put the file's path on the pasteboard or paste it: it would type a local path
        // into whatever field has the focus.
        m_ports.paste->cancelPending();
        // The dictation still ends in the ordinary way, with records and history, but as not
        // pasted; the notice takes the place of a result.
        commonTail(folder, *diag, false, false, std::nullopt, std::nullopt, [this] {
            PillNotice notice;
            notice.text = L("status.resultUnreadable");
            notice.icon = QStringLiteral("exclamationmark.triangle.fill");
            notice.lifetime = kUnreadableNoticeSeconds;
            m_ports.pill->showNotice(std::move(notice));
        });
        co_return;
    }
    co_await deliver(folder, *text, diag);
}

// The text comes from memory, as there is no session file to read back. When nothing was heard it
// ends like a saved dictation without speech.
Task<void> DictationController::finishUnsaved(QString folder, UnsavedSession session,
                                              std::shared_ptr<RecordingDiag> diag)
{
    if (!session.heard) {
        nothingEnding(folder, *diag);
        co_return;
    }
    co_await deliver(folder, session.text, diag);
}

QString DictationController::notSavedReason(const QString& folder, const QString& failure)
{
    const QStorageInfo disk(folder);
    // The limit is 1,048,576 bytes: with 500,000 free the user reads that the disk is full, with
    // 2,000,000 the failure's own text. A volume that cannot be queried also gives that text.
    if (disk.isValid() && disk.bytesAvailable() < kRoomForASession)
        return L("error.diskFull");
    return failure;
}

void DictationController::tellAfterNotes(const AfterNotes& notes)
{
    const auto tell = [this](QString text) {
        PillNotice notice;
        notice.text = std::move(text);
        notice.wrap = true;
        notice.icon = QStringLiteral("exclamationmark.triangle.fill");
        notice.lifetime = kAfterNoteSeconds;
        m_ports.pill->showNotice(std::move(notice));
    };
    // The two notes are independent; if both are set, the reason for the stop is handed to the
    // pill first.
    if (notes.stoppedBecause)
        tell(L("out.recordingStopped", {*notes.stoppedBecause}));
    if (notes.notSaved)
        tell(L("out.notSaved", {*notes.notSaved}));
}

// Sets the result, decides whether to paste, pastes, and closes through commonTail exactly once on
// each path. Practice, a refused paste and a moved focus end early; only a paste that went through
// reaches the learner and the paste check.
Task<void> DictationController::deliver(QString folder, QString text,
                                        std::shared_ptr<RecordingDiag> diag)
{
    PastePort& paste = *m_ports.paste;
    // Done before any decision, so the text is already set if the paste is refused or fails and
    // the user has to paste by hand.
    co_await paste.setResult(text, folder);
    // The earliest time from which a blind paste check may count, see blindSince in
    // schedulePasteCheck.
    const double pasteStart = wallSeconds();

    const bool practising = m_ports.onboarding->isPracticing();
    // Stays empty in practice or with automatic pasting off; outside practice an empty decision
    // means no paste.
    std::optional<FocusDecision> decision;
    bool wantsPaste = practising;
    if (!practising && paste.autoPasteEnabled()) {
        decision = co_await paste.decideNow();
        if (decision->action != FocusAction::card) {
            const std::optional<FrontApplication> front = m_ports.desktop->frontApplication();
            const std::optional<qint64> expected = decision->frontPID;
            // The front application may have changed while the decision was awaited. One side
            // missing or two different process ids count as moved: decided for 400 with 512 now in
            // front gives a card. Both missing does not count.
            const bool moved = (front && !expected) || (!front && expected) ||
                               (front && expected && front->pid != *expected);
            if (moved) {
                decision->moved = true;
                decision->action = FocusAction::card;
            }
        }
        // Written after the correction above, so the diagnostics hold the action really taken.
        paste.writeFocusDiagnostics(*diag, *decision);
    }
    if (!practising)
        wantsPaste = decision && decision->action != FocusAction::card;
    QString label = L("status.pasted");

    // Practice leaves here with wantsPaste true: it gets the pasted label and record, though
    // autoPaste is not called.
    if (!wantsPaste || practising) {
        commonTail(folder, *diag, wantsPaste, practising, std::nullopt, std::nullopt,
                   [this, wantsPaste, label, text, folder] {
                       if (wantsPaste)
                           applyPillAction(PillAction::pastedLabel, label, text, folder);
                       else
                           showCopied(text, folder);
                   });
        co_return;
    }

    // Settled before the new text goes in; startWatching follows only after the paste succeeded,
    // so a refused paste starts no watch.
    m_ports.learner->settle(false, QStringLiteral("next_paste"));
    const bool blind = decision->isBlind();
    // The expected process ids go along, and a refusal is recorded as moved focus and ends with
    // the copied label in place of the pasted one.
    const bool pasted = co_await paste.autoPaste(blind, decision->frontPID, decision->focusPID);
    if (!pasted) {
        diag->set(QStringLiteral("focus_moved"), true);
        commonTail(folder, *diag, false, false, std::nullopt, std::nullopt,
                   [this, text, folder] { showCopied(text, folder); });
        co_return;
    }
    m_ports.learner->startWatching(text, folder);
    // The name for the caption comes from the decision, else from the paste port. With neither,
    // the plain pasted label stays.
    std::optional<QString> target = decision->otherApp;
    if (!target)
        target = paste.frontTargetName();
    if (target)
        label = L("main.meta.pastedInto", {*target});
    // The pill's outcome shows the changed label once the reply's source is known; the paste
    // check's later steps keep this one.
    auto relabel = std::make_shared<QString>(label);
    // The reply's source may be known before or after the outcome is shown. If before, the outcome
    // reads the new text through the shared string; if after, the coroutine changes the pill
    // itself.
    if (decision->notificationReply)
        spawn(mainExecutor(), relabelForNotificationReply(relabel, label));

    std::optional<QString> claim;
    std::optional<int> claimWaitMs;
    bool cardFlag = false;
    if (blind) {
        int waited = 0;
        claim = co_await waitForPasteClaim(waited);
        claimWaitMs = waited;
        // A blind paste that nobody has read yet also gets the card, so that the text stays within
        // reach if it did not arrive.
        cardFlag = *claim == QLatin1String("pending");
    } else {
        claim = QStringLiteral("pasted");
    }
    schedulePasteCheck(text, folder, decision, blind, pasteStart, cardFlag, label);
    const PillAction outcome = cardFlag ? PillAction::copiedWithCard : PillAction::pastedLabel;
    // The message needs an application's name, so without a target nothing is told.
    const FieldsHidden hidden = target ? decision->fieldsHidden : FieldsHidden::no;
    commonTail(folder, *diag, true, false, claim, claimWaitMs,
               [this, outcome, relabel, text, folder, hidden, target] {
                   applyPillAction(outcome, *relabel, text, folder);
                   if (hidden != FieldsHidden::no)
                       tellFieldsHiddenOnce(*target, hidden);
               });
}

void DictationController::tellFieldsHiddenOnce(const QString& application, FieldsHidden hidden)
{
    // The set is keyed by cause, not by application: a second application with the same cause
    // brings no further notice.
    if (!m_fieldsHiddenTold.insert(hidden).second)
        return;
    PillNotice notice;
    // While the desktop's accessibility is off, applications started meanwhile show no fields:
    // that is the cause to name, with its remedy. While it is on, some applications (xterm)
    // never show theirs, so no remedy is named.
    notice.text = hidden == FieldsHidden::accessibilityOff ? L("paste.fieldsHiddenAXOff")
                                                           : L("paste.fieldsHidden", {application});
    notice.icon = QStringLiteral("exclamationmark.triangle.fill");
    notice.lifetime = kFieldsHiddenNoticeSeconds;
    notice.wrap = true;
    // Behind the done label the notice would wait for the label's end, and a dictation started
    // meanwhile would put it off again.
    notice.urgent = true;
    showInPlaceOfTheDoneLabel(*m_ports.pill, std::move(notice));
}

// A claim is pending while the last paste is later than the last genuine read. With the paste at
// 50.00 and a read at 50.07, the first poll after the read ends the wait. The reference must
// outlive the coroutine; deliver awaits it at once, with the variable in its own frame.
Task<QString> DictationController::waitForPasteClaim(int& waitedMs)
{
    const double start = currentClock().uptime();
    const double claimAt = m_ports.paste->lastPasteAt();
    while (claimAt > m_ports.paste->genuineReadAt() && currentClock().uptime() - start < kClaimWait)
        co_await after(Seconds(kClaimPoll));
    waitedMs = int(std::lround((currentClock().uptime() - start) * 1000));
    // Compared afresh after the loop, so a read that came during the last poll still counts as
    // pasted.
    co_return claimAt > m_ports.paste->genuineReadAt() ? QStringLiteral("pending")
                                                       : QStringLiteral("pasted");
}

void DictationController::schedulePasteCheck(const QString& text, const QString& folder,
                                             const std::optional<FocusDecision>& decision,
                                             bool blind, double pasteStart, bool cardFlag,
                                             const QString& label)
{
    const std::optional<FrontApplication> front = m_ports.desktop->frontApplication();
    // The check needs accessibility rights and a front application; without them the label already
    // chosen stands.
    if (!m_ports.accessibility->trusted() || !front)
        return;
    const QStringList lines = checkLines(text);
    // A blind check is scheduled even without lines to look for; any other needs at least one.
    if (!blind && lines.isEmpty())
        return;
    static std::uint64_t runCounter = 0;
    PastePort& paste = *m_ports.paste;
    const double now = wallSeconds();
    std::optional<PasteAttempt> attempt = paste.takeLastAttempt();
    // An attempt 1.2 s old in the same process sets the check's start to its own time. One 5 s
    // old, or from another process, does not, and the check starts from now.
    const bool counts =
        attempt && now - attempt->at < kAttemptBaselineSeconds && attempt->pid == front->pid;

    PasteCheckRun run;
    run.id = ++runCounter;
    run.pid = front->pid;
    run.fieldPID = decision ? decision->focusPID : std::nullopt;
    run.bundleID = front->bundleId;
    run.lines = lines;
    run.since = counts ? attempt->at : now;
    if (blind)
        run.blindSince = std::max(paste.blindWrittenAt(), pasteStart);
    run.elsewhere = counts && attempt->elsewhere;
    run.dir = folder;
    // Makes a callback for one action, with label, text and folder copied and the controller held
    // weakly, since the check reports after this dictation has ended.
    auto act = [self = weak(), label, text, folder](PillAction action) {
        return [self, action, label, text, folder] {
            if (auto controller = self.lock())
                controller->applyPillAction(action, label, text, folder);
        };
    };
    // With the card up, a miss changes nothing and an arrival closes the card for the pasted
    // label. Without it, the pasted label already shows: a miss brings the notice, a late arrival
    // removes it, and a normal arrival needs nothing.
    run.onMissed = act(cardFlag ? PillAction::nothing : PillAction::missedNotice);
    run.onLate = act(cardFlag ? PillAction::closeCardPastedLabel : PillAction::cancelMissedNotice);
    run.onLanded = act(cardFlag ? PillAction::closeCardPastedLabel : PillAction::nothing);
    run.onVerdict = [self = weak(), text,
                     agent = paste.lastPastedAgentVersion()](const QString& verdict) {
        if (auto controller = self.lock())
            controller->offerActionLineTip(verdict, text, agent);
    };
    paste.scheduleCheck(std::move(run));
}

Task<void> DictationController::relabelForNotificationReply(std::shared_ptr<QString> label,
                                                            QString shown)
{
    // Copied before the wait: the controller may be gone when the source arrives, so the member is
    // not touched again until the lock succeeds. The shared pointer keeps the paste port alive for
    // its own call.
    const std::weak_ptr<DictationController> self = weak();
    const std::shared_ptr<PastePort> paste = m_ports.paste;
    const std::optional<QString> source = co_await paste->notificationSource();
    const auto controller = self.lock();
    if (!source || !controller)
        co_return;
    const QString text = L("main.meta.pastedInto", {L("paste.notifReplyFrom", {*source})});
    *label = text;
    PillPort& pill = *controller->m_ports.pill;
    // A pill that already shows something else is left alone.
    if (pill.phase() == PillPhase::done && pill.doneText() == shown)
        pill.showDone(text, kPastedSeconds);
}

void DictationController::offerActionLineTip(const QString& verdict, const QString& text,
                                             bool agentVersion)
{
    // The tip needs both: the agent version was what got pasted, and the verdict is one of those
    // that count as delivered.
    if (agentVersion && Clipboard::deliveredVerdicts().contains(verdict))
        m_ports.pill->showActionLineTip(text);
}

void DictationController::showCopied(const std::optional<QString>& text, const QString& folder)
{
    m_ports.pill->showDone(L("status.copied"), kCopiedSeconds);
    // The try-it step's own card shows it; a second one would float over the onboarding window.
    if (text && !m_ports.onboarding->showsResult(folder))
        m_ports.pill->showResultCard(*text, folder);
}

// Carries out an outcome on the pill, both at the end of the dictation and later from the paste
// check's callbacks.
void DictationController::applyPillAction(PillAction action, const QString& label,
                                          const std::optional<QString>& text, const QString& folder)
{
    PillPort& pill = *m_ports.pill;
    switch (action) {
    case PillAction::pastedLabel:
        pill.showDone(label, kPastedSeconds);
        break;
    case PillAction::copiedWithCard:
        showCopied(text, folder);
        break;
    case PillAction::closeCardPastedLabel:
        pill.closeResultCard(folder);
        pill.showDone(label, kPastedSeconds);
        break;
    case PillAction::missedNotice: {
        PillNotice notice;
        notice.text = L("paste.missed");
        // The tag lets cancelMissedNotice, or the start of the next dictation, take this notice
        // down.
        notice.tag = kMissedPasteTag;
        notice.action = [] { return std::optional<QString>(); };
        notice.icon = QStringLiteral("doc.on.clipboard");
        notice.lifetime = kMissedNoticeSeconds;
        notice.urgent = true;
        // The pasted label was wrong: the notice takes its place rather than waiting for its end.
        showInPlaceOfTheDoneLabel(pill, std::move(notice));
        break;
    }
    case PillAction::cancelMissedNotice:
        pill.dropNotice(kMissedPasteTag);
        break;
    case PillAction::nothing:
        break;
    }
}

// ---- the endings ----

void DictationController::finishRecords(const QString& folder, RecordingDiag& diag)
{
    // Counts and the total stage go in before the write, and the event takes its snapshot after
    // them, so both hold the full record. Callers must set their own fields beforehand; later ones
    // would miss both.
    diag.setCounts(m_ports.records->recordingCounts(folder));
    diag.stage(QStringLiteral("total"));
    diag.write(folder);
    m_ports.records->trackEvent(QStringLiteral("recording"), diag.lockedSnapshot());
    RecordingDiag::setCurrent(nullptr);
}

void DictationController::tailCleanUp(const QString& folder)
{
    // The pool task gets its own shared pointer to the records, so it does not depend on the
    // controller's life.
    auto records = m_ports.records;
    pool().post([records, folder] { records->sweepSessions(folder); });
    m_ports.contribution->removeMarker(folder);
    m_ports.accessibility->dictationFinished();
    // What the dictation freed goes back to the system while the program idles.
    pool().post(returnFreedMemory);
}

// The shared end of dictations with a result, pasted or not, and of an unreadable one. It returns
// to idle, writes history and diagnostics, then shows the outcome and arms the timer for the mark.
// The pillOutcome function runs within the call, so it may capture this.
void DictationController::commonTail(const QString& folder, RecordingDiag& diag, bool pasted,
                                     bool practising, std::optional<QString> claim,
                                     std::optional<int> claimWaitMs,
                                     const std::function<void()>& pillOutcome)
{
    // Set before changeState, whose redraw of the status item is the one that should see it.
    m_flash = true;
    changeState(DictationState::idle());
    m_ports.onboarding->dictationFinished(pasted, folder);
    m_ports.records->recordHistory(folder, pasted);
    diag.set(QStringLiteral("paste"), pasted ? "auto" : "card");
    // Only a real paste has a claim to note; the waiting time is added just for blind pastes, the
    // ones that waited.
    if (pasted && !practising && claim) {
        diag.set(QStringLiteral("paste_claim"), *claim);
        if (claimWaitMs)
            diag.set(QStringLiteral("paste_claim_wait_ms"), *claimWaitMs);
    }
    diag.set(QStringLiteral("target"), m_ports.paste->targetKind());
    diag.set(QStringLiteral("screenshots"), numberedShots(folder));
    finishRecords(folder, diag);
    m_ports.contribution->enqueue(folder);
    // Shown after the change to idle has cleared the processing display, so the pill goes from
    // there to the outcome.
    pillOutcome();
    m_finishedMarkTimer =
        Timer::once(mainExecutor(), Seconds(kFinishedMarkSeconds), [self = weak()] {
            auto controller = self.lock();
            // If another dictation is under way after the 4 seconds, the mark and the status item
            // are left alone.
            if (!controller || controller->m_state.phase != DictationPhase::idle)
                return;
            controller->m_flash = false;
            controller->refreshStatusItem();
        });
    tailCleanUp(folder);
}

// Writes no history entry, as there is no text to list. The records are finished before the phase
// turns idle.
void DictationController::nothingEnding(const QString& folder, RecordingDiag& diag)
{
    diag.set(QStringLiteral("nothing"), true);
    finishRecords(folder, diag);
    m_ports.contribution->enqueue(folder);
    changeState(DictationState::idle());
    m_ports.pill->showDone(L("status.nothing"), kNothingSeconds);
    tailCleanUp(folder);
}

// The recording is listed in the history as not pasted, so that the notice's view button leads to
// a page where it can be found.
void DictationController::failedEnding(const QString& folder, RecordingDiag& diag,
                                       const QString& reason)
{
    diag.set(QStringLiteral("transcribe_failed"), true);
    finishRecords(folder, diag);
    changeState(DictationState::idle());
    m_ports.records->recordHistory(folder, false);
    // What failed and what the user can do about it, the bare notice only without a reason; the
    // reason alone says what happened and what to do, and "View" leads to the kept recording.
    PillNotice notice = warningWithView(
        reason.isEmpty() ? L("out.failedKept") : L("out.transcribeFailedRetry", {reason}), reason,
        kFailedNoticeSeconds, showHome());
    // This dictation's outcome comes before any notice still up or waiting from earlier ones.
    notice.urgent = true;
    m_ports.pill->showNotice(std::move(notice));
    tailCleanUp(folder);
}

// The end of a dictation whose processing itself failed. It writes the diagnostics without the
// session counts that finishRecords adds, and stores the description through setMasked.
void DictationController::failDictation(const QString& folder, RecordingDiag& diag,
                                        const QString& description)
{
    diag.setMasked(description, QStringLiteral("process_error"));
    diag.stage(QStringLiteral("total"));
    diag.write(folder);
    m_ports.records->trackEvent(QStringLiteral("recording"), diag.lockedSnapshot());
    RecordingDiag::setCurrent(nullptr);
    // Back to idle before the alert, so the pill does not show processing while the user reads it.
    changeState(DictationState::idle());
    m_ports.desktop->runAlert({QStringLiteral("error.process.title"),
                               L("error.process.body", {folder, description}),
                               {}});
    tailCleanUp(folder);
}

} // namespace quillon::app
