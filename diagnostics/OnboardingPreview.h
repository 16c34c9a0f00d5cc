#pragma once
// "--onboarding-preview FOLDER [dark] [--steps NAMES] [--window] [--service-down] [--elsewhere]":
// the onboarding's pages drawn into PNG files, one per step ("0-welcome.png"), each in its state
// with fixed sample values, so that they can be looked at without going through the onboarding.
// "dark" draws the dark appearance; "--steps" keeps the steps named in its comma-separated list
// (without a list, every step); "--window" draws through a window placed off every screen
// instead of offline; "--service-down" has the account's sign-in service down; "--elsewhere" shows
// the hint that the settings opened on another display. Prints "ok", or
// names each file it could not write on standard error and exits 1.

#include "core/Task.h"
#include "diagnostics/Arguments.h"

#include <QSet>
#include <QString>

#include <optional>

namespace quillon::onboarding {
enum class Step;
}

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

Task<int> runOnboardingPreview(Arguments arguments);

} // namespace quillon::diagnostics
