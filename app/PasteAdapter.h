#pragma once
// The paste port over the paste controller: the result goes onto the desktop's pasteboard and
// the paste keystroke into the focused application, after the focus decision said where it may
// go; every automatic paste is then verified by the paste check.

#include "app/ControllerPorts.h"
#include "paste/FocusDecision.h"
#include "paste/PasteController.h"

namespace quillon::app {

class PasteAdapter : public PastePort
{
public:
    explicit PasteAdapter(std::shared_ptr<PasteController> controller = PasteController::shared())
        : m_controller(std::move(controller))
    {
    }
    ~PasteAdapter() override;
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
    Task<std::optional<QString>> notificationSource() override;
    QString targetKind() const override { return m_controller->targetKind(); }
    void scheduleCheck(PasteCheckRun run) override;
    void newRecordingStarting() override;
    // A web paste's screenshots that did not arrive are offered in the pill, with a button that
    // shows them in the file manager.
    void offerImagesIn(std::shared_ptr<PillPort> pill);
    static PillNotice imagesNotice(const QString& text, const QStringList& files);

private:
    std::shared_ptr<PasteController> m_controller;
    // The whole decision behind the port's summary, for its diagnostics.
    std::optional<quillon::FocusDecision> m_decision;
    // The last attempt handed out, whose field and text the paste check compares with.
    std::optional<PasteController::PasteAttempt> m_attempt;
    // Notes send keys (Return) for the paste check; installed with the first check.
    std::optional<int> m_keyMonitor;
};

} // namespace quillon::app
