#pragma once
// "--onboarding-preview FOLDER [dark] [--steps NAMES] [--window] [--service-down] [--elsewhere]
// [--learn-task NAME] [--learn-selected TEXT] [--learn-click-blank] [--learn-click-count N]
// [--learn-pressed] [--demo-tab NAME] [--pressed]": the onboarding's pages drawn into PNG files,
// one per step
// ("0-welcome.png"), each in its state with fixed sample values, so that they can be looked at
// without going through the onboarding, and the contribution details ("improve-details.png")
// with the sign-in step. "dark" draws the dark appearance; "--steps" keeps the steps named in its
// comma-separated list (without a list, every step); "--window" draws through a window placed off
// every screen instead of offline; "--service-down" has the account's sign-in service down;
// "--elsewhere" shows the hint that the settings opened on another display. The learn options
// set the pointing task ("point", "click", "select", "done"), the text its last selection saw,
// a click beside the sample button instead of on it, a double or triple click for the done
// task's selection, the hint that the button need not be held, and the demo's first tab ("ai",
// "chat" or "doc"; any other name: the first); "--pressed" starts the try
// page with its press badge shown. Moving pictures show one
// fixed frame. Prints "ok", or names each file it could not write on standard error and exits 1.

#include "core/Task.h"
#include "diagnostics/support/Arguments.h"

#include <QSet>
#include <QString>

#include <optional>

#include "onboarding/OnboardingModel.h"
#include "onboarding/PasteLineDemo.h"

namespace quillon::diagnostics {

struct OnboardingPreviewRequest
{
    enum class Drawing { offline, window };

    QString folder;
    bool dark = false;
    // None draws every step.
    std::optional<QSet<QString>> steps;
    Drawing drawing = Drawing::offline;
    bool serviceDown = false;
    bool elsewhere = false;
    std::optional<QString> learnTask;
    std::optional<QString> learnSelected;
    bool learnClickBlank = false;
    std::optional<int> learnClickCount;
    bool learnPressed = false;
    bool pressed = false;
    std::optional<onboarding::DemoTab> demoTab;

    bool draws(const QString& stepName) const { return !steps || steps->contains(stepName); }
};

// The request the arguments name (the switch at position 1, the folder at 2).
OnboardingPreviewRequest onboardingPreviewRequest(const Arguments& arguments);

// The steps the preview draws, in order, with the names of their files.
struct PreviewStep
{
    onboarding::Step step;
    const char* name;
};
const std::vector<PreviewStep>& previewSteps();
QString previewFileName(const PreviewStep& step);
inline constexpr auto kImproveDetailsFile = "improve-details.png";

// The text the learn page's last selection saw, taken from the done task's sentence: its second
// to fourth words (second and third of exactly four), else the middle third of its characters
// (two of a text shorter than six).
QString previewSelectedText(const QString& sentence);
// The learn state the request draws; nothing for a missing or unknown task name.
std::optional<onboarding::OnboardingModel::PreviewPractice>
previewLearnState(const OnboardingPreviewRequest& request);

// Puts the model at the step in the state the request draws it in, with the fixed sample values.
void prepareStep(onboarding::OnboardingModel& model, onboarding::Step step,
                 const OnboardingPreviewRequest& request);

Task<int> runOnboardingPreview(Arguments arguments);

} // namespace quillon::diagnostics
