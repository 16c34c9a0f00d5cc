#pragma once
// The check after every automatic paste that the text really arrived. It cannot look inside the
// other application, so it weighs three kinds of evidence: the field's text read again over
// accessibility and compared with the text read just before the paste keystroke; the paste
// controller's record of when another process asked for the pasted data; and a send key
// (Return) pressed after the paste. Re-reads at 0.35, 1.0, 1.8 and 2.8 s after the paste end in
// one verdict, which drives the pill through the run's callbacks and is merged into the
// session's ".diag.json"; after a negative verdict a late landing is watched for a few seconds.
//
// Everything here belongs to the main executor except the accessibility reads, which run on
// the check's own queue. Times are seconds of uptime, the paste controller's time base.

#include "core/Json.h"
#include "core/Task.h"
#include "core/WorkerExecutor.h"
#include "platform/Accessibility.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quillon {

class PasteController;

namespace PasteCheck {

// The queue of the check's accessibility reads: the one in place (the application's services own
// one, or a test's scope).
class ReadQueue : public WorkerExecutor
{
public:
    ReadQueue()
        : WorkerExecutor("quillon.pastecheck", 1)
    {
    }
};

inline constexpr std::array<double, 4> kDelays{0.35, 1.0, 1.8, 2.8};
inline constexpr int kLastCheck = 3;
// Checks 0 and 1 of a blind paste wait for the read; check 2 gives up.
inline constexpr int kLastBlindWait = 1;

// "text", "changed", "read": the verdicts of a paste that landed.
const QSet<QString>& landedVerdicts();

// The newest run's id; a run whose id differs stops silently. Raised when a run is made and
// when a dictation starts.
std::int64_t currentID();
std::int64_t raiseCurrentID();
// When the last send key went down (0: never).
double sendKeyAt();
// A key-down that is not an auto-repeat: notes a send key.
void noteKeyDown(std::uint16_t keyCode, std::uint64_t flags);
// Return and keypad Enter without Shift or Option (those make a line break).
bool isSendKey(std::uint16_t keyCode, std::uint64_t flags);

struct Run
{
    std::int64_t id = 0;
    // The front application when the run was made, and the focused element's owner according
    // to the focus decision (the re-read accepts only that process).
    qint64 pid = 0;
    std::optional<qint64> fieldPID;
    QString bundleID;
    // The spoken paragraphs of the result, normalised, each cut to 24 characters.
    QStringList lines;
    double since = 0;
    // Only for a blind paste: a read of the pasteboard from then on counts.
    std::optional<double> blindSince;
    // The focused element and its text at the paste keystroke.
    std::optional<platform::AXElement> element;
    std::optional<QString> before;
    // At the keystroke the topmost window or the focus was another application's.
    bool elsewhere = false;
    // The session folder whose ".diag.json" receives the findings.
    QString dir;
    std::function<void()> onMissed;
    std::function<void()> onLate;
    std::function<void()> onLanded;
    std::function<void(const QString& verdict)> onVerdict;
    // Whose pasteboard bookkeeping is the evidence.
    std::shared_ptr<PasteController> controller;
};

// No-break spaces as spaces, zero-width characters removed, CR LF as LF.
QString normalized(const QString& text);
// "text" when a probe line not in the text before is now in the field, "changed" when the same
// field's text differs from before; none otherwise.
std::optional<QString> compare(const QString& after, bool sameField,
                               const std::optional<QString>& before, const QStringList& lines);
// A read by another process counts from the paste on, and within 1 s of it when the field's
// text was known before the paste; never when the paste went elsewhere.
bool countsRead(double genuineReadAt, double since, bool beforeKnown, bool elsewhere);

// The verdict of a check that could read the field: "again" for the next check, else one of
// "text", "changed", "read", "sent", "missed", "focus_moved".
struct TextEvidence
{
    std::optional<QString> compared;
    bool countedRead = false;
    bool sendKey = false;
    bool sameField = false;
    bool lastCheck = false;
};
QString verdictWithText(const TextEvidence& evidence);
// A blind paste: "read" once the pasted data was read, "app_switched" when the target left the
// front, "again" until check 2, then "missed_blind".
QString blindVerdict(double genuineReadAt, double blindSince, bool targetInFront, int index);

struct FieldRead
{
    std::optional<QString> text;
    bool sameField = false;
};
// The focused element's text when it belongs to the run's process (blocking, off the main
// executor); nothing for a secure field or one over 200,000 characters.
FieldRead readField(const Run& run);

// Check `index` at `since` plus its delay, and no sooner than 0.05 s from now.
void scheduleCheck(Run run, int index);
// Records a verdict: the callbacks, then the "paste_*" keys into the session's diagnostics.
void finish(const Run& run, const QString& verdict);
// Adds the values to the folder's existing ".diag.json", written back whole and atomically;
// never creates the file.
void mergeDiag(const JsonObject& values, const QString& folder);
// Whether the controller's last paste was read within the timeout (polled every 20 ms).
Task<bool> awaitRead(std::shared_ptr<PasteController> controller, double timeout);

enum class Claim { pasted, pending };
enum class PillAction {
    pastedLabel,
    copiedWithCard,
    closeCardPastedLabel,
    missedNotice,
    cancelMissedNotice,
    nothing
};
enum class Moment { first, landed, missed, late };
// Pending while a blind paste has not been read yet.
Claim claim(bool blind, bool read);
PillAction pillAction(Claim claim, Moment moment);

} // namespace PasteCheck

} // namespace quillon
