#pragma once
// The accessibility port over the accessibility layer: the key-down screen read runs on the pool
// and is stored as the session's ".screen-context.json"; web accessibility is switched on and
// restored by the shared web-accessibility session; trust is whether the accessibility bus
// answers with the session's switch on, asking for it is the consent that turns the switch on,
// and the window pids come from the on-screen window list.

#include "app/ControllerPorts.h"
#include "onboarding/AccessibilityConsentQuestion.h"

namespace quillon::app {

class AccessibilityAdapter : public AccessibilityPort
{
public:
    // The consent's question and its answer's follow-up, as the user sees them.
    struct ConsentDialogs
    {
        onboarding::Confirm confirm;
        std::function<void(const QString& text)> inform;
        // Message boxes without a parent window.
        static ConsentDialogs messageBoxes();
    };

    explicit AccessibilityAdapter(ConsentDialogs dialogs = ConsentDialogs::messageBoxes());

    bool trusted() const override;
    void promptForTrust() override;
    void noteFrontApp(std::optional<qint64> pid) override;
    void prepare(qint64 pid, bool front) override;
    std::vector<qint64> windowPids() const override;
    void setRecording(bool recording) override;
    void dictationFinished() override;
    void restoreLeftovers() override;
    void restoreAll(double limit) override;
    std::shared_ptr<ScreenContextRead> startScreenContext(const FrontApplication& front,
                                                          double keyDown) override;

private:
    ConsentDialogs m_dialogs;
};

} // namespace quillon::app
