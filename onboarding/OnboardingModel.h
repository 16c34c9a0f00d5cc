#pragma once
// The state of the onboarding window: the step shown, the permission flags the pages show, the
// microphone meter's level and the sign-in visit. Headless: the pages observe it and call its
// operations; what it needs of the window and of the desktop it asks through its hooks, which
// the controller fills. Main thread only.

#include "onboarding/OnboardingStep.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quillon::onboarding {

// What one permission poll read.
struct PermissionState
{
    bool mic = false;
    bool micDenied = false;
    bool screen = false;
    bool ax = false;
    // The default microphone; none leaves the name and the Bluetooth flag as they were.
    std::optional<QString> micName;
    bool micIsBluetooth = false;
};

// How the try-it dictation's text was delivered.
enum class TryResult { none, pasted, copied };

class OnboardingModel
{
public:
    // What the model asks of its controller and of the desktop.
    struct Hooks
    {
        std::function<void()> finish;      // ends the onboarding (done, window closed, main window)
        std::function<void()> closeWindow; // closes the window when there is one
        std::function<void()> startMeter;  // does nothing when the meter already runs
        std::function<void()> stopMeter;
        std::function<void()> probeCapture; // the screen capture, once it is allowed
        // This desktop's languages; asked once per run, at the first use.
        std::function<QStringList()> defaultSpokenLanguages;
    };

    // The first step is the stored one after its migrations.
    explicit OnboardingModel(Hooks hooks);

    Step step() const { return m_step; }
    bool signInOnly() const { return m_signInOnly; }
    const PermissionState& permissions() const { return m_permissions; }
    double level() const { return m_level; }
    bool screenAsked() const { return m_screenAsked; }
    // The settings a permission page opened show on another display than the window.
    bool promptElsewhere() const { return m_promptElsewhere; }
    void setPromptElsewhere(bool elsewhere);
    TryResult tryResult() const { return m_tryResult; }
    void setTryResult(TryResult result);

    // Every step change: assign, store, react (stepChanged).
    void goTo(Step step);
    void advanceAfterSignIn();
    void back();
    // A sign-in visit: remembers where to come back to and moves to the sign-in step, except in
    // a first onboarding still on the welcome or sign-in step.
    enum class SignInOnly { keep, reset };
    void start(SignInOnly reset, bool signInOnly);
    void finishSetup();
    // What every step change starts and stops; also run once when the window opens.
    void stepChanged();
    // The window closed: a sign-in-only visit ends with it.
    void windowClosed();

    void applyPermissions(const PermissionState& state);
    void setLevel(double level);
    void markScreenAsked();

    // The spoken languages ("spokenLanguages"): the default stored on entering the step when
    // none is stored; a chip adds or removes one code.
    QStringList defaultSpokenLanguages();
    void ensureSpokenLanguages();
    void toggleSpokenLanguage(const QString& code);
    QStringList spokenLanguages() const;

    // Observers are told after every change of the model.
    using Observer = std::function<void()>;
    int observe(Observer observer);
    void removeObserver(int token);

private:
    void changed();

    Hooks m_hooks;
    Step m_step;
    bool m_signInOnly = false;
    PermissionState m_permissions;
    bool m_screenAsked = false;
    bool m_promptElsewhere = false;
    bool m_probedCapture = false;
    TryResult m_tryResult = TryResult::none;
    double m_level = 0;
    std::optional<QStringList> m_defaultLanguages;
    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 1;
};

} // namespace quillon::onboarding
