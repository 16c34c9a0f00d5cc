// The practice part of the onboarding model: the dictate step's timing, text, tasks and rate,
// and the learn step's pointing tasks with what they saw last.
#include "onboarding/OnboardingModel.h"

#include "core/Clock.h"
#include "core/Executor.h"
#include "onboarding/PracticeText.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"

#include <algorithm>

namespace quillon::onboarding {

namespace {

// The order is point, click, select, done; done follows itself, so advancing past the end changes
// nothing.
LearnTask nextTask(LearnTask task)
{
    switch (task) {
    case LearnTask::point:
        return LearnTask::click;
    case LearnTask::click:
        return LearnTask::select;
    case LearnTask::select:
    case LearnTask::done:
        return LearnTask::done;
    }
    return LearnTask::done;
}

// The learn step stamps the last selection and the last button click with this one clock, so that
// the age of either can be compared with its limit; the dictation times use uptime() instead.
double mediaNow()
{
    return currentClock().hostTime();
}

// A failed read gives an empty text, so dictationDone needs no error path of its own.
QString sessionMarkdown(const QString& folder)
{
    const Result<QByteArray> bytes = SessionFiles::readSessionFile(folder, SessionFiles::kSession);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

} // namespace

QString LearnSeen::description() const
{
    switch (kind) {
    case Kind::point:
        return QStringLiteral("point");
    case Kind::click:
        return QStringLiteral("click(button: %1)").arg(button ? "true" : "false");
    case Kind::select:
        return QStringLiteral("select(\"%1\")").arg(text);
    case Kind::clickSelect:
        // The text goes in last, so a place marker inside the selected text, such as %1, is not
        // filled by a later arg().
        return QStringLiteral("clickSelect(count: %1, text: \"%2\")").arg(count).arg(text);
    }
    return {};
}

void OnboardingModel::setDictText(const QString& text)
{
    if (text == m_dictText)
        return;
    m_dictText = text;
    changed();
}

void OnboardingModel::talkKeyPressEnded(double heldSeconds)
{
    // A press of exactly kTapSeconds counts as a hold. dictationDone reads the flag to mark either
    // the tap or the hold as done.
    if (m_step == Step::dictate)
        m_lastPressWasTap = heldSeconds < kTapSeconds;
}

bool OnboardingModel::talkKeyPracticeOnly(bool windowVisible) const
{
    return windowVisible && !m_signInOnly && rawValue(m_step) < rawValue(Step::dictate);
}

void OnboardingModel::recordingStarted()
{
    if (m_step != Step::dictate)
        return;
    // The spoken text is joined to what the field held at this moment, not to what it shows when
    // the result arrives.
    m_dictBase = m_dictText;
    m_talkStart = currentClock().uptime();
    m_talkEnd.reset();
    m_listening = true;
    changed();
}

void OnboardingModel::talkKeyReleased()
{
    // Once a release has ended the listening, another one must not move the end time.
    if (m_step != Step::dictate || !m_listening)
        return;
    m_talkEnd = currentClock().uptime();
    m_listening = false;
    changed();
}

void OnboardingModel::dictationDone(const QString& sessionFolder, Practice practice)
{
    const QString spoken = spokenText(sessionMarkdown(sessionFolder), sessionFolder);
    // The time runs from the start to the release, or to now if no release was seen, so the wait
    // for the result is not counted: started at 100, released at 106 and done at 108 gives 6
    // seconds. Without a start it is 0.
    const double seconds =
        m_talkStart ? m_talkEnd.value_or(currentClock().uptime()) - *m_talkStart : 0;
    m_talkStart.reset();
    m_listening = false;
    // A dictation without words leaves the text, both done flags and the last rate as they were.
    // One that is not practice still sets its flag and the rate, but not the text.
    if (!spoken.isEmpty()) {
        if (practice == Practice::yes)
            m_dictText = joinPracticeText(m_dictBase, spoken);
        (m_lastPressWasTap ? m_tapDone : m_holdDone) = true;
        m_dictRate = wordsPerMinute(spoken, seconds);
    }
    changed();
}

void OnboardingModel::sendPractice()
{
    const QString trimmed = m_dictText.trimmed();
    // Text of spaces alone is not sent and stays in the field.
    if (trimmed.isEmpty())
        return;
    m_dictSent << trimmed;
    m_dictText.clear();
    changed();
}

void OnboardingModel::completeLearnTask(LearnTask task)
{
    // Callers may report any task at any time: only the current one counts, and only once, since
    // m_learnJustDone blocks repeats until the timer moves on.
    if (task == LearnTask::done || task != m_learnTask || m_learnJustDone)
        return;
    m_learnPressedHint = false;
    m_learnJustDone = true;
    m_nextLearnTask = Timer::once(mainExecutor(), Seconds(kTaskDoneSeconds), [this, task] {
        // The task can have changed during the wait, as showPreviewPractice may do; this advance
        // then no longer applies.
        if (m_learnTask != task)
            return;
        m_learnJustDone = false;
        m_learnTask = nextTask(task);
        changed();
    });
    changed();
}

void OnboardingModel::learnPointed()
{
    m_learnPressedHint = false;
    m_learnSeen = LearnSeen::point();
    changed();
    completeLearnTask(LearnTask::point);
}

void OnboardingModel::learnButtonClicked()
{
    learnClicked(true, 1);
}

void OnboardingModel::learnClicked(bool onButton, int clickCount)
{
    const double now = mediaNow();
    if (onButton) {
        m_learnButtonClickAt = now;
        m_learnSeen = LearnSeen::click(true);
    } else if (now - m_learnSelectAt < kSelectionClickSeconds) {
        // The click belongs to the selection just made.
        if (clickCount >= 2)
            m_learnSeen =
                LearnSeen::clickSelect(std::min(clickCount, kMostClicks), m_learnSelectText);
    } else if (now - m_learnButtonClickAt > kButtonClickSeconds) {
        // A click elsewhere is shown only when the last button click is older than
        // kButtonClickSeconds, so that it does not replace that click at once. It completes the
        // click task either way.
        m_learnSeen = LearnSeen::click(false);
    }
    changed();
    completeLearnTask(LearnTask::click);
}

void OnboardingModel::learnSelected(const QString& text, int clickCount)
{
    m_learnPressedHint = false;
    const QString trimmed = text.trimmed();
    // A blank selection keeps the last text, its time and what was seen. Otherwise a click count
    // of 2 on "word" is shown as clickSelect(2, "word"), and a count below 2 as a plain select.
    if (!trimmed.isEmpty()) {
        m_learnSelectAt = mediaNow();
        m_learnSelectText = trimmed;
        m_learnSeen = clickCount < 2
                          ? LearnSeen::select(trimmed)
                          : LearnSeen::clickSelect(std::min(clickCount, kMostClicks), trimmed);
    }
    changed();
    // A collapsed selection reports an empty text and still completes the task.
    completeLearnTask(LearnTask::select);
}

void OnboardingModel::learnPressedDrag(Wiggled wiggled, SelectedSincePress selected)
{
    if (m_learnJustDone)
        return;
    const bool wiggle = wiggled == Wiggled::yes;
    bool hint = false;
    // While pointing, any pressed drag brings the hint, as no button is needed. The click task
    // needs a wiggle too, and from select on the press must also have selected nothing, since
    // dragging is then the right gesture.
    switch (m_learnTask) {
    case LearnTask::point:
        hint = true;
        break;
    case LearnTask::click:
        hint = wiggle;
        break;
    case LearnTask::select:
    case LearnTask::done:
        hint = wiggle && selected == SelectedSincePress::no;
        break;
    }
    if (!hint)
        return;
    m_learnPressedHint = true;
    changed();
}

void OnboardingModel::showPreviewPractice(const PreviewPractice& practice)
{
    m_holdDone = practice.holdDone;
    if (practice.learnTask)
        m_learnTask = *practice.learnTask;
    if (practice.learnSeen)
        m_learnSeen = *practice.learnSeen;
    m_learnPressedHint = practice.learnPressedHint;
    changed();
}

} // namespace quillon::onboarding
