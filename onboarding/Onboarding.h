#pragma once
// The onboarding's controller: the one window and the one model, the launch decision, the
// window's reopening whenever a sign-in is required, its closing and the end of the onboarding,
// the 0.8 s permission poll and the microphone meter while the window is open, and the consent
// that switches the desktop's accessibility on. Main executor only.

#include "onboarding/AccessibilityConsentQuestion.h"
#include "onboarding/DesktopPermissions.h"
#include "onboarding/MicrophoneMeter.h"
#include "onboarding/OnboardingModel.h"
#include "onboarding/OnboardingPages.h"
#include "onboarding/PromptWatch.h"

#include "core/Timer.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <memory>

class QWidget;

namespace quillon::account {
class Account;
}

namespace quillon::onboarding {

class OnboardingView;
class QuitWatcher;

class Onboarding
{
public:
    static constexpr double kPollSeconds = 0.8;
    static constexpr double kRaiseAfterTrySeconds = 1.2;

    // What the onboarding asks of the rest of the application; the application fills them.
    struct Neighbours
    {
        // The main window: at its home page, or at the page it shows when it is visible.
        std::function<void()> showMainWindow;
        // The talk key's name, for the practice titles.
        std::function<QString()> talkKeyText;
        // The running application that also takes the talk key, when the talk key is fn.
        std::function<std::optional<QString>()> fnTaker;
        // Opens an address in the browser.
        std::function<void(const QUrl& address)> openURL;
        // Asks the accessibility consent.
        Confirm confirm;
    };

    static Onboarding& shared();
    // The shared one when it was made; none before the first use (asking whether its window
    // shows makes none).
    static Onboarding* existing();
    explicit Onboarding(account::Account& account);
    ~Onboarding();

    Neighbours neighbours;

    OnboardingModel& model() { return *m_model; }
    const OnboardingModel& model() const { return *m_model; }

    // At launch: asks for a sign-in, reopens a window left open at quit, or shows nothing.
    void launch();
    // Opens the window at the sign-in step when a sign-in is required.
    void promptSignIn();
    // Creates or raises the window.
    void show();
    // The first-run guide asked for again: the window at the first step the guide walks
    // through, the microphone's, after a sign-in when one is required.
    static constexpr Step kGuideStep = Step::microphone;
    void showGuide();
    enum class OpenMain { no, yes };
    enum class Welcome { no, yes };
    void finish(OpenMain openMain, Welcome welcome);
    bool windowVisible() const;
    // Brings the window forward when it is visible; false when it is not.
    bool raiseIfVisible();
    // True while a dictation is meant for the practice field: the window is visible and active
    // on the dictate step. The controller then pastes nothing and the words go to the field.
    bool isPracticing() const;
    // Feeds the dictate and try-it steps; a call on any other step, or without a window, does
    // nothing.
    void dictationFinished(bool pasted, const QString& sessionFolder);
    // The try-it step shows this dictation's result in its own card.
    bool showsResult(const QString& sessionFolder) const;
    QWidget* window() const;
    OnboardingView* view() const { return m_view; }

    // The accessibility page's button: asks consent, then switches accessibility on.
    void askAccessibility();
    // The microphone page's button: probes again, or opens the sound settings when refused.
    void askMicrophone();

private:
    void windowClosed();
    void startPolling();
    void stopTimers();
    // The meter stopped reads 0.
    void stopMeter();
    void poll();
    void stepChanged();
    AccessibilityFacts accessibilityFacts() const;

    account::Account& m_account;
    std::unique_ptr<QuitWatcher> m_quitWatcher;
    // While the sound settings opened for a refused microphone are up.
    PromptWatch m_promptWatch;
    std::unique_ptr<OnboardingModel> m_model;
    std::unique_ptr<MicrophoneMeter> m_meter;
    QPointer<QWidget> m_window;
    // A window closed but not yet deleted.
    QPointer<QWidget> m_closedWindow;
    OnboardingView* m_view = nullptr;
    bool m_doneWhenOpened = true;
    Timer m_pollTimer;
    Timer m_raiseAfterTry;
    bool m_pollInFlight = false;
    int m_devicesListener = 0;
    QStringList m_needRestart;
    bool m_soundSettingsMissing = false;
    // Held weakly by work that comes back from the pool.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quillon::onboarding
