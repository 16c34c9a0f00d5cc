#pragma once
// The controller's onboarding port over the onboarding's window and model, and the onboarding's
// neighbours in the application: the main window it opens at its end, the browser, the talk
// key's name and the consent question; the permissions' readings and fixes it shares with the
// health report's pages.

#include "app/ControllerPorts.h"

namespace quillon::onboarding {
class Onboarding;
}

namespace quillon::app {

// The default input of the sound server exists and is not muted.
bool desktopMicrophoneReady();
// The accessibility bus answers and the session's switch is on.
bool desktopAccessibilityOn();

class OnboardingAdapter : public OnboardingPort
{
public:
    // The onboarding (and the account it reads) is made at its first use, not at the wiring.
    OnboardingAdapter(std::shared_ptr<WindowsPort> windows, std::shared_ptr<KeysPort> keys);

    void launch() override;
    bool isPracticing() const override;
    bool windowVisible() const override;
    // The practice's timing; nothing before the onboarding is first used.
    void recordingStarted() override;
    void talkKeyReleased() override;
    void talkKeyPressEnded(double heldSeconds) override;
    bool talkKeyPracticeOnly() const override;
    void dictationFinished(bool pasted, const QString& sessionFolder) override;
    bool showsResult(const QString& sessionFolder) const override;
    void promptSignIn() override;

    // The health monitor reads the desktop's permissions as the onboarding does; the pages that
    // show them mend a missing one as the onboarding's steps do, and the cloud notices sign in
    // through the onboarding's sign-in step.
    static void installPageHooks(const std::shared_ptr<OnboardingAdapter>& adapter);

private:
    onboarding::Onboarding& onboarding() const;

    std::shared_ptr<WindowsPort> m_windows;
    std::shared_ptr<KeysPort> m_keys;
    mutable bool m_neighboursInstalled = false;
};

} // namespace quillon::app
