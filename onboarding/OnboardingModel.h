#pragma once
// The state of the onboarding window: the step shown, the permission flags the pages show, the
// microphone meter's level, the sign-in visit, the practice dictation and the pointing practice.
// Headless: the pages observe it and call its operations; what it needs of the window and of the
// desktop it asks through its hooks, which the controller fills. Main thread only.

#include "onboarding/OnboardingStep.h"

#include "core/Spring.h"
#include "core/Timer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>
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

// The try-it dictation's result, which the result page edits: its "session.md" as read.
struct TryDraft
{
    QString markdown;
    QString sessionFolder;
};

// The pointing practice's tasks, in the order they are learnt; done is final.
enum class LearnTask { point = 0, click = 1, select = 2, done = 3 };

// What the pointing practice saw last, shown back to the user.
struct LearnSeen
{
    enum class Kind { point, click, select, clickSelect };
    Kind kind = Kind::point;
    bool button = false; // click: on the sample button
    int count = 0;       // clickSelect: 2 or 3
    QString text;        // select and clickSelect: the trimmed selection

    static LearnSeen point() { return {}; }
    static LearnSeen click(bool onButton) { return {Kind::click, onButton, 0, {}}; }
    static LearnSeen select(const QString& text) { return {Kind::select, false, 0, text}; }
    static LearnSeen clickSelect(int count, const QString& text)
    {
        return {Kind::clickSelect, false, count, text};
    }
    // The case with its values, as a cache key and for the check's lines.
    QString description() const;
    bool operator==(const LearnSeen&) const = default;
};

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
    const std::optional<TryDraft>& tryDraft() const { return m_tryDraft; }
    void setTryDraft(TryDraft draft);

    // Every step change: assign, store, react (stepChanged).
    void goTo(Step step);
    void advanceAfterSignIn();
    void back();
    // A sign-in visit: remembers where to come back to and moves to the sign-in step, except in
    // a first onboarding still on the welcome or sign-in step.
    enum class SignInOnly { keep, reset };
    void start(SignInOnly reset, bool signInOnly);
    // A whole visit from the step named, never a sign-in-only one; a sign-in still required
    // comes first and leads there.
    enum class SignInFirst { no, yes };
    void startAt(Step step, SignInFirst signInFirst);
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

    // ---- the practice dictation ----
    static constexpr double kTapSeconds = 0.5;
    // How the pages show the changes: a practice dictation's words and tasks land, a sent
    // message leaves the field.
    static constexpr Spring kPracticeLanding{0.4, 0.75};
    static constexpr Spring kSending{0.35, 0.8};

    bool holdDone() const { return m_holdDone; }
    bool tapDone() const { return m_tapDone; }
    const QString& dictText() const { return m_dictText; }
    const QStringList& dictSent() const { return m_dictSent; }
    std::optional<int> dictRate() const { return m_dictRate; }
    bool listening() const { return m_listening; }
    // The user's typing in the practice field.
    void setDictText(const QString& text);
    // A talk-key press ended on the dictate step after being held that long.
    void talkKeyPressEnded(double heldSeconds);
    bool lastPressWasTap() const { return m_lastPressWasTap; }
    // While the window shows a step before the practice, the talk key's presses start no
    // recording, held or tapped.
    bool talkKeyPracticeOnly(bool windowVisible) const;
    void recordingStarted();
    void talkKeyReleased();
    // A finished dictation on the dictate step: `practice` when its words were meant for the
    // practice field. The session's "session.md" is read here.
    enum class Practice { no, yes };
    void dictationDone(const QString& sessionFolder, Practice practice);
    void sendPractice();

    // ---- the pointing practice ----
    static constexpr double kTaskDoneSeconds = 0.9;
    static constexpr double kSelectionClickSeconds = 0.8;
    static constexpr double kButtonClickSeconds = 0.5;
    static constexpr int kMostClicks = 3;

    LearnTask learnTask() const { return m_learnTask; }
    bool learnJustDone() const { return m_learnJustDone; }
    bool learnPressedHint() const { return m_learnPressedHint; }
    const LearnSeen& learnSeen() const { return m_learnSeen; }
    // Completes the task when it is the current one and no completion is under way; the next
    // task follows 0.9 s later.
    void completeLearnTask(LearnTask task);
    // A pointing gesture over the practice area.
    void learnPointed();
    // The sample button's own click report: a click on the button.
    void learnButtonClicked();
    void learnClicked(bool onButton, int clickCount);
    void learnSelected(const QString& text, int clickCount);
    // A press from the practice area dragged far (no wiggle) or wiggled.
    enum class Wiggled { no, yes };
    enum class SelectedSincePress { no, yes };
    void learnPressedDrag(Wiggled wiggled, SelectedSincePress selected);

    // A state the onboarding preview draws, set at once without the practice that leads to it;
    // what is absent stays as it is.
    struct PreviewPractice
    {
        bool holdDone = false;
        std::optional<LearnTask> learnTask;
        std::optional<LearnSeen> learnSeen;
        bool learnPressedHint = false;
    };
    void showPreviewPractice(const PreviewPractice& practice);

    // Observers are told after every change of the model.
    using Observer = std::function<void()>;
    int observe(Observer observer);
    void removeObserver(int token);
    // Tells the observers of a change made outside the model that its pages show (a consent).
    void announceChange() { changed(); }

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
    std::optional<TryDraft> m_tryDraft;
    double m_level = 0;
    std::optional<QStringList> m_defaultLanguages;

    bool m_holdDone = false;
    bool m_tapDone = false;
    QString m_dictText;
    QStringList m_dictSent;
    std::optional<int> m_dictRate;
    bool m_listening = false;
    QString m_dictBase;
    std::optional<double> m_talkStart; // uptime seconds
    std::optional<double> m_talkEnd;
    bool m_lastPressWasTap = false;

    LearnTask m_learnTask = LearnTask::point;
    bool m_learnJustDone = false;
    bool m_learnPressedHint = false;
    LearnSeen m_learnSeen;
    // Media times; minus infinity until a first event.
    double m_learnButtonClickAt = -std::numeric_limits<double>::infinity();
    double m_learnSelectAt = -std::numeric_limits<double>::infinity();
    QString m_learnSelectText;
    // Cancelled with the model, so a switch never reaches a model that is gone.
    Timer m_nextLearnTask;
    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 1;
};

} // namespace quillon::onboarding
