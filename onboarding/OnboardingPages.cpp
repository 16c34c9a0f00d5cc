#include "onboarding/OnboardingPages.h"

#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingPalette.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"

#include <QAbstractButton>
#include <QLabel>

#include <QVBoxLayout>
#include <cmath>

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

namespace {

constexpr int kTaskAbove = 4;
constexpr int kRateAbove = 14;
constexpr int kWordsTypedPerMinute = 40;
constexpr int kLeastSpeedUp = 2;

QWidget* boxed(QWidget* content, QColor fill, int radius, QMargins insets)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("box"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("QWidget#box { background: %1; border-radius: %2px; }")
                           .arg(fill.name(QColor::HexArgb))
                           .arg(radius));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(insets);
    layout->setSpacing(6);
    layout->addWidget(content);
    return box;
}

} // namespace

void addDictatePage(QVBoxLayout& column, const OnboardingModel& model, const QString& talkKey,
                    const std::function<void()>& askAccessibility)
{
    addStepText(column, L("onb.dict.title2", {talkKey}), L("onb.dict.body2"));
    const QWidget& host = *column.parentWidget();
    if (!model.permissions().ax) {
        QLabel* notice =
            makeText(L("onb.dict.needAX", {talkKey}), 13, QFont::Normal, palette::kInk.in(host));
        QWidget* box = boxed(notice, palette::kPanel.in(host), 10, QMargins(12, 12, 12, 12));
        auto* link = new OnboardingButton(L("onb.dict.openAX") + QStringLiteral(" ›"),
                                          OnboardingButton::Look::link);
        box->layout()->addWidget(link);
        onClick(link, askAccessibility);
        column.addWidget(box);
        return;
    }
    addGap(column, kTaskAbove);
    const bool done = model.holdDone();
    column.addWidget(
        makeText((done ? QStringLiteral("✓ ") : QStringLiteral("○ ")) +
                     (done ? L("onb.dict.holdDone") : L("onb.dict.holdTask", {talkKey})),
                 14, done ? QFont::Normal : QFont::Medium,
                 (done ? palette::kGranted : palette::kInk).in(host)));
    if (const std::optional<int> rate = model.dictRate()) {
        const int speedUp =
            std::max(kLeastSpeedUp, int(std::lround(double(*rate) / kWordsTypedPerMinute)));
        QLabel* line = makeText(QStringLiteral("⚡ ") + L("onb.dict.rate", {*rate, speedUp}), 13,
                                QFont::Medium, palette::kInk.in(host));
        QColor tint = palette::kGranted.in(host);
        tint.setAlphaF(0.1);
        addGap(column, kRateAbove);
        column.addWidget(boxed(line, tint, 9, QMargins(11, 7, 11, 7)));
    }
}

void addPracticeTitle(QVBoxLayout& column, Step step)
{
    switch (step) {
    case Step::learn:
        addStepText(column, L("onb.point.title"), QString());
        break;
    default:
        addStepText(column, L("onb.try.title"), QString());
        break;
    }
}

} // namespace quillon::onboarding
