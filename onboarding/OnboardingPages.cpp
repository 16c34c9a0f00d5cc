#include "onboarding/OnboardingPages.h"

#include "onboarding/OnboardingBlocks.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"

#include <QAbstractButton>
#include <QVBoxLayout>

namespace quillon::onboarding {

namespace {

void onClick(QAbstractButton* button, const std::function<void()>& action)
{
    QObject::connect(button, &QAbstractButton::clicked, button, action);
}

} // namespace

DisplayServer displayServer()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                   qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
               ? DisplayServer::wayland
               : DisplayServer::x11;
}

void addWelcomePage(QVBoxLayout& column)
{
    addStepText(column, L("onb.welcome.title"), L("onb.welcome.body"), L("onb.welcome.tagline"));
}

void addMicrophonePage(QVBoxLayout& column, const OnboardingModel& model,
                       const PermissionActions& actions, bool soundSettingsMissing)
{
    addStepText(column, L("onb.mic.title"), L("onb.mic.body"));
    const PermissionState& state = model.permissions();
    if (state.mic) {
        addGranted(column);
        addMutedText(column, L("onb.mic.meter"), 13, 14);
        if (state.micName && !state.micName->isEmpty())
            addMutedText(column, L("onb.mic.device", {*state.micName}), 12, 4);
        if (state.micIsBluetooth) {
            addNote(column, L("onb.mic.bluetooth"));
            onClick(addLink(column, L("onb.mic.soundSettings")), actions.openSoundSettings);
        }
    } else {
        onClick(addPrimary(column, L(state.micDenied ? "onb.openSettings" : "onb.mic.button")),
                actions.askMicrophone);
        if (model.promptElsewhere())
            addNote(column, L("onb.promptElsewhere"));
        if (state.micDenied)
            addNote(column, L("onb.mic.denied"));
    }
    if (soundSettingsMissing)
        addNote(column, L("onb.mic.noSettings"));
}

void addAccessibilityPage(QVBoxLayout& column, const OnboardingModel& model,
                          const PermissionActions& actions, const QStringList& needRestart,
                          DisplayServer server)
{
    addStepText(column, L("onb.ax.title"), L("onb.ax.body"));
    if (model.permissions().ax) {
        addGranted(column);
    } else {
        onClick(addPrimary(column, L("onb.ax.button")), actions.askAccessibility);
        addMutedText(column, L("onb.ax.hint"), 12, 12);
    }
    if (!needRestart.isEmpty())
        addNote(column, L("onb.ax.restart", {needRestart.join(QStringLiteral(", "))}));
    if (server == DisplayServer::wayland)
        addNote(column, L("onb.ax.wayland"));
}

void addScreenPage(QVBoxLayout& column, const OnboardingModel& model, DisplayServer server)
{
    addStepText(column, L("onb.screen.title"),
                L(featureContributeEnabled() ? "onb.screen.bodySaved" : "onb.screen.body"));
    if (model.permissions().screen)
        addGranted(column);
    if (server == DisplayServer::wayland)
        addNote(column, L("onb.screen.wayland"));
}

void addPracticeTitle(QVBoxLayout& column, Step step, const QString& talkKey)
{
    switch (step) {
    case Step::dictate:
        addStepText(column, L("onb.dict.title2", {talkKey}), QString());
        break;
    case Step::learn:
        addStepText(column, L("onb.point.title"), QString());
        break;
    default:
        addStepText(column, L("onb.try.title"), QString());
        break;
    }
}

} // namespace quillon::onboarding
