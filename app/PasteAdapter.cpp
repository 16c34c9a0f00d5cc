#include "app/PasteAdapter.h"

#include "core/Clock.h"
#include "core/SharedResult.h"
#include "paste/ClipContents.h"
#include "paste/ClipNotes.h"
#include "platform/Workspace.h"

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

} // namespace

Task<void> PasteAdapter::setResult(const QString& text, const QString& sessionFolder)
{
    m_controller->set(Clipboard::contents(text, sessionFolder));
    co_return;
}

bool PasteAdapter::autoPasteEnabled() const
{
    return quillon::autoPasteEnabled();
}

// Until the focus decision lands: paste into whatever application is in front.
Task<FocusDecision> PasteAdapter::decideNow()
{
    FocusDecision decision{FocusAction::paste};
    if (const auto front = platform::workspace().frontApplication())
        decision.frontPID = front->pid;
    co_return decision;
}

void PasteAdapter::writeFocusDiagnostics(RecordingDiag& diag, const FocusDecision& decision)
{
    diag.set(QStringLiteral("focus_moved"), decision.moved);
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
    if (!attempt)
        return std::nullopt;
    return PasteAttempt{
        .at = wallSecondsOf(attempt->at), .pid = attempt->pid, .elsewhere = attempt->elsewhere};
}

// Until the paste check lands, a paste is not verified afterwards.
void PasteAdapter::scheduleCheck(PasteCheckRun) {}

void PasteAdapter::newRecordingStarting()
{
    // A blind paste still waiting for its read, and a web paste under verification, belong to
    // the last dictation.
    if (m_controller->blindPending())
        m_controller->voidSequence();
    m_controller->voidWebVerification();
}

} // namespace quillon::app
