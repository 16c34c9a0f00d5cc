#pragma once
// The paste port over the paste controller: the result goes onto the desktop's pasteboard and
// the paste keystroke into the focused application. The focus decision, its diagnostics and
// the paste check are still the stand-in's rules here (paste into the front application, no
// verification) until those subsystems land.

#include "app/ControllerPorts.h"
#include "paste/PasteController.h"

namespace quillon::app {

class PasteAdapter : public PastePort
{
public:
    explicit PasteAdapter(std::shared_ptr<PasteController> controller = PasteController::shared())
        : m_controller(std::move(controller))
    {
    }
    Task<void> setResult(const QString& text, const QString& sessionFolder) override;
    void cancelPending() override { m_controller->cancelPending(); }
    bool autoPasteEnabled() const override;
    Task<FocusDecision> decideNow() override;
    void writeFocusDiagnostics(RecordingDiag& diag, const FocusDecision& decision) override;
    Task<bool> autoPaste(bool blind, std::optional<qint64> expectedPID,
                         std::optional<qint64> focusPID) override;
    double lastPasteAt() const override;
    double genuineReadAt() const override;
    double blindWrittenAt() const override;
    std::optional<PasteAttempt> takeLastAttempt() override;
    bool lastPastedAgentVersion() const override { return m_controller->lastPastedAgentVersion(); }
    std::optional<QString> frontTargetName() const override { return m_controller->frontTarget(); }
    QString targetKind() const override { return m_controller->targetKind(); }
    void scheduleCheck(PasteCheckRun run) override;
    void newRecordingStarting() override;

private:
    std::shared_ptr<PasteController> m_controller;
};

} // namespace quillon::app
