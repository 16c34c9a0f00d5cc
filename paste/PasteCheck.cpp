/*
 * Checks after a paste whether the text arrived, and reports a verdict. scheduleCheck starts a
 * check on the main executor, which reads the field on the read queue and returns to the main
 * executor to judge it; the outcome is another check or finish. A missed paste is watched a while
 * longer for a late landing. Steps compare their run's ID with the current one, so raising the ID
 * makes those still queued for an older run drop out. finish calls the run's callbacks and merges
 * the result into the session's diagnostics.
 */
#include "paste/PasteCheck.h"

#include "accessibility/AX.h"
#include "accessibility/EditorPane.h"
#include "accessibility/FieldText.h"
#include "core/Clock.h"
#include "core/Files.h"
#include "core/ScopedOverride.h"
#include "core/Text.h"
#include "core/VirtualTime.h"
#include "paste/Clipboard.h"
#include "paste/PasteController.h"
#include "platform/KeyCodes.h"
#include "platform/Workspace.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"

#include <cmath>

namespace quillon::PasteCheck {

namespace {

// The shortest delay before a check, used when its planned time has almost come or has passed.
constexpr double kSoonest = 0.05;
constexpr double kCountedReadWindow = 1.0;
constexpr qint64 kMostFieldCharacters = 200000;
constexpr double kFocusTimeout = 0.3;
constexpr double kFieldTimeout = 0.5;
// Counted from the moment of the miss, while kBlindLateWatchEnd counts from the run's start.
constexpr double kLateWatchSeconds = 8.0;
constexpr Seconds kLateWatchStep{0.5};
constexpr double kBlindLateWatchEnd = 9.8;
constexpr Seconds kBlindLateWatchStep{0.25};
constexpr Seconds kReadPoll{0.02};

// Main executor only.
std::int64_t g_currentID = 0;
// Uptime of the latest send key, 0 before the first; it matters to a run when it is not earlier
// than the run's since.
double g_sendKeyAt = 0;

double now()
{
    return currentClock().uptime();
}

// Has to be asked again after each hop or delay, because a newer run may have started in between.
bool isCurrent(const Run& run)
{
    return run.id == g_currentID;
}

bool targetInFront(const Run& run)
{
    const auto front = platform::workspace().frontApplication();
    return front && front->pid == run.pid;
}

// The accessibility reads of the check ("quillon.pastecheck"). Under a test's virtual time they
// run on its pool, so that they follow its clock.
Executor& readQueue()
{
    if (VirtualTime::installed())
        return pool();
    return ScopedOverride<ReadQueue>::required("paste check's read queue");
}

// An IDE counts as a terminal while its terminal pane has the focus. The pane is asked for last,
// so other applications skip that accessibility query.
bool isTerminalTarget(const QString& bundleId)
{
    return Clipboard::terminalApps().contains(bundleId) ||
           (Clipboard::ideApps().contains(bundleId) &&
            AX::focusedEditorPane() == AX::EditorPane::terminal);
}

// A read of the field, then `judge` with it on the main executor while the run is current.
void readThen(const Run& run, std::function<void(const Run&, FieldRead)> judge)
{
    readQueue().post([run, judge = std::move(judge)] {
        FieldRead read = readField(run);
        mainExecutor().post([run, judge, read = std::move(read)] {
            if (isCurrent(run))
                judge(run, read);
        });
    });
}

// This verdict is not among the landed ones, so onLate runs but onLanded does not. finish is
// called a second time for the run here, and its values replace the earlier miss in the
// diagnostics.
void lateLanding(const Run& run)
{
    if (run.onLate)
        run.onLate();
    finish(run, QStringLiteral("landed_after_notice"));
}

void watchReadable(Run run, double start, double deadline)
{
    mainExecutor().postAfter(kLateWatchStep, [run, start, deadline] {
        // Ends without a verdict, so the recorded miss stands once the user has gone to another
        // application.
        if (!isCurrent(run) || !targetInFront(run))
            return;
        readThen(run, [start, deadline](const Run& current, const FieldRead& read) {
            // Either sign is enough: the text in the field, or a genuine read since this watch
            // began. Reads from before the watch were already weighed in the verdict.
            const bool landed =
                (read.text && compare(*read.text, read.sameField, current.before, current.lines)) ||
                current.controller->genuineReadAt() >= start;
            if (landed)
                lateLanding(current);
            else if (deadline > now())
                watchReadable(current, start, deadline);
        });
    });
}

// Relies on pasteboard reads alone, as the field cannot be read. Unlike watchReadable it goes on
// when another application comes to the front.
void watchBlind(Run run, double start, double deadline)
{
    mainExecutor().postAfter(kBlindLateWatchStep, [run, start, deadline] {
        if (!isCurrent(run))
            return;
        if (run.controller->genuineReadAt() >= start)
            lateLanding(run);
        else if (deadline > now())
            watchBlind(run, start, deadline);
    });
}

void missed(const Run& run, const QString& verdict)
{
    if (run.onMissed)
        run.onMissed();
    finish(run, verdict);
}

// Decides from a field whose text could be read; the rules are in verdictWithText, and this
// function carries out the verdict.
void judgeText(const Run& run, int index, const QString& text, bool sameField)
{
    const double g = run.controller->genuineReadAt();
    const TextEvidence evidence{.compared = compare(text, sameField, run.before, run.lines),
                                .countedRead =
                                    countsRead(g, run.since, run.before.has_value(), run.elsewhere),
                                .sendKey = g_sendKeyAt >= run.since,
                                .sameField = sameField,
                                .lastCheck = index == kLastCheck};
    const QString verdict = verdictWithText(evidence);
    if (verdict == u"again") {
        scheduleCheck(run, index + 1);
    } else if (verdict == u"missed") {
        // The miss is recorded before the watch starts, so a late landing can replace it. At one
        // look every 0.5 s, the 8.0 s allow about 16 looks.
        missed(run, verdict);
        watchReadable(run, now(), now() + kLateWatchSeconds);
    } else {
        finish(run, verdict);
    }
}

void judgeUnreadable(const Run& run, int index)
{
    const double g = run.controller->genuineReadAt();
    // A blind run is judged by pasteboard reads since blindSince, not since the run's start.
    if (run.blindSince) {
        const QString verdict = blindVerdict(g, *run.blindSince, targetInFront(run), index);
        if (verdict == u"again") {
            scheduleCheck(run, index + 1);
        } else if (verdict == u"missed_blind") {
            missed(run, verdict);
            watchBlind(run, *run.blindSince, run.since + kBlindLateWatchEnd);
        } else {
            finish(run, verdict);
        }
        return;
    }
    // Without a counted read, another check is worthwhile if the field was readable before the
    // paste, since it may become so again. Otherwise the run ends as unreadable at once.
    const bool read = countsRead(g, run.since, run.before.has_value(), run.elsewhere);
    if (read)
        finish(run, QStringLiteral("read"));
    else if (run.before && !run.lines.isEmpty() && index != kLastCheck)
        scheduleCheck(run, index + 1);
    else
        finish(run, QStringLiteral("unreadable"));
}

void check(const Run& run, int index)
{
    if (!isCurrent(run))
        return;
    // Asked before reading, because the focus would now belong to some other application.
    if (!targetInFront(run)) {
        finish(run, QStringLiteral("app_switched"));
        return;
    }
    readQueue().post([run, index] {
        // Done on the read queue because it may query accessibility. A terminal ends the run here,
        // without its text being compared.
        if (isTerminalTarget(run.bundleID)) {
            mainExecutor().post([run] {
                if (isCurrent(run))
                    finish(run, QStringLiteral("terminal"));
            });
            return;
        }
        FieldRead read = readField(run);
        mainExecutor().post([run, index, read = std::move(read)] {
            if (!isCurrent(run))
                return;
            // With no lines to look for, even a readable text proves nothing and the run is judged
            // by pasteboard reads.
            if (read.text && !run.lines.isEmpty())
                judgeText(run, index, *read.text, read.sameField);
            else
                judgeUnreadable(run, index);
        });
    });
}

std::int64_t milliseconds(double seconds)
{
    return std::int64_t(std::lround(seconds * 1000));
}

} // namespace

const QSet<QString>& landedVerdicts()
{
    static const QSet<QString> verdicts = {"text", "changed", "read"};
    return verdicts;
}

std::int64_t currentID()
{
    return g_currentID;
}

// Retires the steps still queued for earlier runs. The counter has no lock, hence the executor
// requirement.
std::int64_t raiseCurrentID()
{
    requireMainExecutor("PasteCheck::raiseCurrentID");
    return ++g_currentID;
}

double sendKeyAt()
{
    return g_sendKeyAt;
}

void noteKeyDown(std::uint16_t keyCode, std::uint64_t flags)
{
    if (isSendKey(keyCode, flags))
        g_sendKeyAt = now();
}

// Return with Shift or Option usually inserts a line break, so it is not taken as sending. Other
// modifiers do not prevent a match.
bool isSendKey(std::uint16_t keyCode, std::uint64_t flags)
{
    return (keyCode == keycode::kReturnKey || keyCode == keycode::kKeypadEnter) &&
           !(flags & (modifier::kShift | modifier::kOption));
}

// Editors may store a pasted text with other spaces, line ends or zero-width characters. compare
// applies this to the field's texts but not to the lines, which must already be in this form to
// match.
QString normalized(const QString& text)
{
    QString result = text::stripZeroWidth(text);
    result.replace(QChar(0x00A0), u' ');
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

std::optional<QString> compare(const QString& after, bool sameField,
                               const std::optional<QString>& before, const QStringList& lines)
{
    const QString now = normalized(after);
    const std::optional<QString> was = before ? std::optional(normalized(*before)) : std::nullopt;
    for (const QString& line : lines) {
        // A line that was there already is the user saying the same sentence again.
        if (now.contains(line) && !(was && was->contains(line)))
            return QStringLiteral("text");
    }
    // Needs the same field, since another field's text would differ anyway. The raw texts are
    // compared here, so a difference that normalizing hides still counts as a change.
    if (sameField && before && *before != after)
        return QStringLiteral("changed");
    return std::nullopt;
}

// With since at 10.0 and the earlier text known, a read at 11.0 counts and one at 11.2 does not;
// with the earlier text unknown, both count. A run marked elsewhere accepts neither.
bool countsRead(double genuineReadAt, double since, bool beforeKnown, bool elsewhere)
{
    // Programs that read the pasteboard later (clipboard managers) must not pass when the
    // field was readable before the paste.
    return !elsewhere && genuineReadAt >= since &&
           (!beforeKnown || genuineReadAt <= since + kCountedReadWindow);
}

QString verdictWithText(const TextEvidence& evidence)
{
    // Waits further while there is no evidence at all, the field is the same and a check is left.
    // A moved focus is not retried and falls through to "focus_moved".
    if (!evidence.compared && !evidence.countedRead && !evidence.sendKey && evidence.sameField &&
        !evidence.lastCheck)
        return QStringLiteral("again");
    if (evidence.compared)
        return *evidence.compared;
    if (evidence.countedRead)
        return QStringLiteral("read");
    // Sending usually empties the field, so missing text after a send key is not taken as a miss.
    if (evidence.sendKey)
        return QStringLiteral("sent");
    return evidence.sameField ? QStringLiteral("missed") : QStringLiteral("focus_moved");
}

// A read is tested first and so counts even if the target has since left the front. The index
// kLastBlindWait itself still gives "again"; the one after it gives the miss.
QString blindVerdict(double genuineReadAt, double blindSince, bool targetInFront, int index)
{
    if (genuineReadAt >= blindSince)
        return QStringLiteral("read");
    if (!targetInFront)
        return QStringLiteral("app_switched");
    return index <= kLastBlindWait ? QStringLiteral("again") : QStringLiteral("missed_blind");
}

FieldRead readField(const Run& run)
{
    if (!AX::isProcessTrusted())
        return {};
    std::optional<AX::AXElement> focused = AX::systemFocusedElement();
    if (!focused)
        return {};
    focused->setMessagingTimeout(kFocusTimeout);
    // The focused element must belong to the process that owned the field at the paste, or to the
    // target when no owner was noted. Otherwise another application's text would be judged.
    if (AX::pidOf(*focused) != run.fieldPID.value_or(run.pid))
        return {};
    // When the run holds no element to compare with, the focused one is taken as the same field.
    return {.text = AX::fieldText(*focused, kMostFieldCharacters, kFieldTimeout),
            .sameField = !run.element || *run.element == *focused};
}

void scheduleCheck(Run run, int index)
{
    // Delays count from the run's start, so slow reads do not push later checks back. For a delay
    // of 1.0 and since at 10.0, scheduling at 10.4 waits 0.6 s, and at 11.2 the negative rest
    // becomes 0.05 s. The index must lie within kDelays.
    const double delay = std::max(run.since + kDelays.at(std::size_t(index)) - now(), kSoonest);
    mainExecutor().postAfter(Seconds(delay), [run = std::move(run), index] { check(run, index); });
}

void finish(const Run& run, const QString& verdict)
{
    if (landedVerdicts().contains(verdict) && run.onLanded)
        run.onLanded();
    if (run.onVerdict)
        run.onVerdict(verdict);
    // Without a session folder the callbacks have still run, but nothing is written.
    if (run.dir.isEmpty())
        return;
    const double at = now();
    const PasteController& controller = *run.controller;
    const double g = controller.genuineReadAt();
    JsonObject values;
    values.insert(QStringLiteral("paste_check"), verdict);
    values.insert(QStringLiteral("paste_check_ms"), milliseconds(at - run.since));
    // With since at 10.0, a read at 10.25 gives paste_read_ms 250 and one at 9.0 gives
    // paste_read_before_ms 1000. A time of 0 means no read and writes neither key.
    if (g >= run.since)
        values.insert(QStringLiteral("paste_read_ms"), milliseconds(g - run.since));
    else if (g > 0)
        values.insert(QStringLiteral("paste_read_before_ms"), milliseconds(run.since - g));
    // A differing count means the pasteboard was written again after the change the controller
    // noted.
    if (controller.pasteboard().changeCount() != controller.changeCount())
        values.insert(QStringLiteral("paste_clipboard_replaced"), true);
    if (!controller.readTypesSincePaste().isEmpty())
        values.insert(QStringLiteral("paste_read_types"),
                      controller.readTypesSincePaste().join(u','));
    values.insert(QStringLiteral("paste_field"),
                  run.before ? QStringLiteral("known") : QStringLiteral("unknown"));
    // Tells apart a read that happened but was not counted because the run is marked elsewhere.
    if (g >= run.since && run.elsewhere)
        values.insert(QStringLiteral("paste_read_ignored"), true);
    mergeDiag(values, run.dir);
}

void mergeDiag(const JsonObject& values, const QString& folder)
{
    const QString path = folder + u'/' + SessionFiles::kDiagnostics;
    // A file that cannot be read or does not hold a JSON object is left as it is, and the new
    // values are dropped.
    const Result<QByteArray> bytes = SessionFiles::readSessionPart(path);
    if (!bytes)
        return;
    const Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject())
        return;
    // Existing keys are kept unless a new value has the same key, so a second verdict replaces the
    // first.
    JsonObject merged = parsed->toObject();
    for (const JsonMember& member : values.members())
        merged.insert(member.key, member.value);
    // Written whole through a temporary name, so a crash never leaves half a file.
    writeAtomically(path,
                    writeJson(merged, {.sortedKeys = true, .pretty = true, .escapeSlashes = true}));
}

Task<bool> awaitRead(std::shared_ptr<PasteController> controller, double timeout)
{
    const double pasteAt = controller->lastPasteAt();
    const double start = now();
    // The read is tested before the time limit, so one that arrives during the last sleep still
    // counts, and a timeout of 0 looks once without waiting. The shared pointer parameter keeps
    // the controller alive across the suspensions.
    while (pasteAt > controller->genuineReadAt()) {
        if (now() - start >= timeout)
            co_return false;
        co_await after(kReadPoll);
    }
    co_return true;
}

Claim claim(bool blind, bool read)
{
    return blind && !read ? Claim::pending : Claim::pasted;
}

// A pending claim starts with the card on show, so a landing, even a late one, closes it and a
// miss changes nothing. A pasted claim starts with the label, so a miss needs a notice and a late
// landing takes that notice back.
PillAction pillAction(Claim claim, Moment moment)
{
    const bool pending = claim == Claim::pending;
    switch (moment) {
    case Moment::first:
        return pending ? PillAction::copiedWithCard : PillAction::pastedLabel;
    case Moment::landed:
        return pending ? PillAction::closeCardPastedLabel : PillAction::nothing;
    case Moment::missed:
        return pending ? PillAction::nothing : PillAction::missedNotice;
    case Moment::late:
        break;
    }
    return pending ? PillAction::closeCardPastedLabel : PillAction::cancelMissedNotice;
}

} // namespace quillon::PasteCheck
