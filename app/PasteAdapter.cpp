#include "app/PasteAdapter.h"

#include "accessibility/FocusProbe.h"
#include "core/Clock.h"
#include "core/Executor.h"
#include "core/SharedResult.h"
#include "onboarding/DesktopPermissions.h"
#include "paste/ClipContents.h"
#include "paste/ClipNotes.h"
#include "paste/PasteCheck.h"
#include "platform/InputEvents.h"
#include "platform/Workspace.h"
#include "services/L.h"
#include "ui/components/FileReveal.h"

#include <cmath>

namespace quillon::app {

namespace {

// The controller keeps its times on the uptime clock; the port speaks wall-clock seconds, with
// 0 for never.
double wallSecondsOf(double uptime)
{
    if (uptime <= 0 || !std::isfinite(uptime))
        return 0;
    const Clock& clock = currentClock();
    const double wallNow =
        std::chrono::duration<double>(clock.wallTime().time_since_epoch()).count();
    return wallNow - (clock.uptime() - uptime);
}

double uptimeOf(double wallSeconds)
{
    const Clock& clock = currentClock();
    const double wallNow =
        std::chrono::duration<double>(clock.wallTime().time_since_epoch()).count();
    return clock.uptime() - (wallNow - wallSeconds);
}

constexpr std::int64_t kImagesNoticeTag = 39512;
constexpr double kImagesNoticeSeconds = 10;

// An application answers no accessibility call while it takes a paste from our clipboard (its
// event loop waits for the transfer): the first read of a reply field right after the paste
// fails. It is read again a little later, within the pasted label's time on the pill.
constexpr int kSourceReads = 3;
constexpr Seconds kSourceReadPause{0.25};

// The two clocks are read a moment apart: times within a millisecond are the same moment.
constexpr double kSameMoment = 0.001;

FocusAction portAction(const quillon::FocusDecision& decision)
{
    if (decision.action == quillon::FocusDecision::Action::card)
        return FocusAction::card;
    // A paste into a focus that only offers text replacement is as blind as a blind paste.
    return quillon::FocusDecision::isBlind(decision) ? FocusAction::blindPaste : FocusAction::paste;
}

// Whether the focus decision found no accessibility tree, and if so whether the desktop's
// accessibility is on. The switch is read over D-Bus, so on the pool, within its time-out.
Task<FieldsHidden> fieldsHiddenBy(const QString& reason)
{
    if (reason != AX::kNoTreeReason)
        co_return FieldsHidden::no;
    Executor& home = Executor::current();
    co_await on(pool());
    const bool accessibilityOn = onboarding::desktopAccessibilityOn();
    co_await on(home);
    co_return accessibilityOn ? FieldsHidden::accessibilityOn : FieldsHidden::accessibilityOff;
}

} // namespace

Task<void> PasteAdapter::setResult(const QString& text, const QString& sessionFolder)
{
    // The chat editors' payload reads the screenshots, and the session video's length and cover,
    // from disk: the main thread does not wait for them.
    Executor& home = Executor::current();
    co_await on(pool());
    const Clipboard::Contents contents = Clipboard::contents(text, sessionFolder);
    co_await on(home);
    m_controller->set(contents);
}

bool PasteAdapter::autoPasteEnabled() const
{
    return quillon::autoPasteEnabled();
}

PasteAdapter::~PasteAdapter()
{
    if (m_keyMonitor)
        platform::inputEvents().removeMonitor(*m_keyMonitor);
}

Task<FocusDecision> PasteAdapter::decideNow()
{
    quillon::FocusDecision decided = co_await quillon::FocusDecision::decideNow();
    m_decision = decided;
    const FieldsHidden hidden = co_await fieldsHiddenBy(decided.reason);
    co_return FocusDecision{.action = portAction(decided),
                            .frontPID = decided.frontPID,
                            .focusPID = decided.focusPID,
                            .otherApp = decided.otherApp,
                            .notificationReply = decided.notificationReply,
                            .fieldsHidden = hidden};
}

void PasteAdapter::writeFocusDiagnostics(RecordingDiag& diag, const FocusDecision& decision)
{
    quillon::FocusDecision full = m_decision.value_or(quillon::FocusDecision{});
    full.moved = decision.moved;
    if (decision.action == FocusAction::card)
        full.action = quillon::FocusDecision::Action::card;
    quillon::FocusDecision::writeDiagnostics(diag, full);
}

Task<bool> PasteAdapter::autoPaste(bool blind, std::optional<qint64> expectedPID,
                                   std::optional<qint64> focusPID)
{
    // The completion comes once the modifier wait (at most 0.8 s) and the Delete presses (at
    // most 1.3 s of settling) have run the paste step. The paste diagnostics go to the
    // dictation's record.
    auto sent = std::make_shared<SharedResult<bool>>();
    m_controller->autoPaste(
        blind ? PasteController::Blindness::blind : PasteController::Blindness::normal, expectedPID,
        focusPID, RecordingDiag::current(), [sent](bool pasted) { sent->succeed(pasted); });
    co_return co_await sent->wait();
}

Task<std::optional<QString>> PasteAdapter::notificationSource()
{
    Executor& home = Executor::current();
    co_await on(pool());
    std::optional<QString> name;
    for (int read = 0; read < kSourceReads && !name; ++read) {
        if (read > 0)
            co_await after(kSourceReadPause);
        name = quillon::FocusDecision::focusedNotificationSource();
    }
    co_await on(home);
    co_return name;
}

double PasteAdapter::lastPasteAt() const
{
    return wallSecondsOf(m_controller->lastPasteAt());
}

double PasteAdapter::genuineReadAt() const
{
    return wallSecondsOf(m_controller->genuineReadAt());
}

double PasteAdapter::blindWrittenAt() const
{
    return wallSecondsOf(m_controller->blindWrittenAt());
}

std::optional<PasteAttempt> PasteAdapter::takeLastAttempt()
{
    const auto attempt = m_controller->takeLastAttempt();
    m_attempt = attempt;
    if (!attempt)
        return std::nullopt;
    return PasteAttempt{
        .at = wallSecondsOf(attempt->at), .pid = attempt->pid, .elsewhere = attempt->elsewhere};
}

void PasteAdapter::scheduleCheck(PasteCheckRun run)
{
    if (!m_keyMonitor)
        m_keyMonitor = platform::inputEvents().addKeyMonitor([](const platform::KeyEvent& event) {
            if (event.type == platform::KeyEvent::Type::keyDown && !event.isRepeat)
                PasteCheck::noteKeyDown(event.keyCode, event.flags);
        });
    PasteCheck::Run check{.id = PasteCheck::raiseCurrentID(),
                          .pid = run.pid,
                          .fieldPID = run.fieldPID,
                          .bundleID = run.bundleID,
                          .lines = run.lines,
                          .since = uptimeOf(run.since),
                          .elsewhere = run.elsewhere,
                          .dir = run.dir,
                          .onMissed = std::move(run.onMissed),
                          .onLate = std::move(run.onLate),
                          .onLanded = std::move(run.onLanded),
                          .onVerdict = std::move(run.onVerdict),
                          .controller = m_controller};
    if (run.blindSince)
        check.blindSince = uptimeOf(*run.blindSince);
    // The field and its text at the keystroke count only when the run rests on that attempt.
    if (m_attempt && std::abs(m_attempt->at - check.since) < kSameMoment) {
        check.element = m_attempt->element;
        check.before = m_attempt->value;
    }
    m_attempt.reset();
    PasteCheck::scheduleCheck(std::move(check), 0);
}

void PasteAdapter::newRecordingStarting()
{
    // Every pending check and late watch of the last dictation ends silently.
    PasteCheck::raiseCurrentID();
    // A blind paste still waiting for its read, and a web paste under verification, belong to
    // the last dictation.
    if (m_controller->blindPending())
        m_controller->voidSequence();
    m_controller->voidWebVerification();
}

void PasteAdapter::offerImagesIn(std::shared_ptr<PillPort> pill)
{
    m_controller->setImagesNotice([pill](const QString& text, const QStringList& files) {
        pill->showNotice(imagesNotice(text, files));
    });
}

PillNotice PasteAdapter::imagesNotice(const QString& text, const QStringList& files)
{
    return {.text = text,
            .tag = kImagesNoticeTag,
            .actionTitle = L(QStringLiteral("paste.showImages")),
            .action = [files]() -> std::optional<QString> {
                ui::revealInFileManager(files);
                return std::nullopt;
            },
            .icon = QStringLiteral("photo.on.rectangle"),
            .lifetime = kImagesNoticeSeconds,
            .urgent = true};
}

} // namespace quillon::app
