/*
 * Fills a column with the widgets of one onboarding page, choosing them from the model's state at
 * the moment of the call and connecting the buttons to the callbacks passed in. The code here
 * keeps no link to the model, so a page has to be built again to show a later change. Some
 * builders return the widgets that stand for the current task, result or tip, so the caller can
 * reach them after the column has taken them in.
 */
#include "onboarding/OnboardingPages.h"

#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/TalkKeyRow.h"
#include "onboarding/WiggleDemo.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "ui/components/Spinner.h"
#include "ui/looks/AccessibleRoles.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Symbols.h"
#include "ui/looks/TintPanel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <QVBoxLayout>
#include <cmath>

namespace quillon::onboarding {

namespace {

// The button is also the connection's context, so the connection ends with it. The action is
// copied into the connection, so the caller's function object need not outlive the call.
void onClick(QAbstractButton* button, const std::function<void()>& action)
{
    QObject::connect(button, &QAbstractButton::clicked, button, action);
}

} // namespace

// Either sign is enough: a session type of x11 with WAYLAND_DISPLAY set still counts as Wayland,
// and so does a variable that is set but empty. Everything else is taken as X11, including an
// environment that names no display at all.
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
    // With access the page shows the meter's text and the device; without it, the button that
    // asks. Only one of the two sets is built.
    if (state.mic) {
        addGranted(column);
        addMutedText(column, L("onb.mic.meter"), 13, 14);
        // The name can be absent, when no poll has reported one yet, or empty; both leave the line
        // out.
        if (state.micName && !state.micName->isEmpty())
            addMutedText(column, L("onb.mic.device", {*state.micName}, Values::isolated), 12, 4);
        // Tested apart from the name, so the note and its link can appear without a device line.
        if (state.micIsBluetooth) {
            addNote(column, L("onb.mic.bluetooth"));
            onClick(addLink(column, L("onb.mic.soundSettings")), actions.openSoundSettings);
        }
    } else {
        // After a refusal only the label changes; the same callback runs, so askMicrophone has to
        // handle both the first request and the way to the settings.
        onClick(addPrimary(column, L(state.micDenied ? "onb.openSettings" : "onb.mic.button")),
                actions.askMicrophone);
        if (state.micDenied)
            addNote(column, L("onb.mic.denied"));
        if (model.promptElsewhere())
            addElsewhereHint(column);
    }
    // Outside the branch, so the note appears whether or not access is granted.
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
        if (model.promptElsewhere())
            addElsewhereHint(column);
        addMutedText(column, L("onb.ax.hint"), 12, 12);
    }
    // Does not depend on the permission: applications can still need a restart after it is
    // granted, so the note may stand below the granted mark.
    if (!needRestart.isEmpty())
        addNote(column,
                L("onb.ax.restart", {isolatedEach(needRestart).join(QStringLiteral(", "))}));
    if (server == DisplayServer::wayland)
        addNote(column, L("onb.ax.wayland"));
}

// While the permission is missing this page adds no button of its own, unlike the microphone and
// accessibility pages; it has only its text and, on Wayland, the note.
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
// The granted green behind the speed line.
constexpr double kRateTint = 0.1;

// Wraps the content in a tinted panel that takes ownership of it through the layout. The panel
// itself has no parent until the caller adds it to a column. More widgets can be put below the
// content through box->layout(), 6 apart, as the dictation page does with its link.
QWidget* boxed(QWidget* content, ui::Tint tint, QMargins insets)
{
    auto* box = new ui::TintPanel(tint);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(insets);
    layout->setSpacing(6);
    layout->addWidget(content);
    return box;
}

// The practice task and, once a practice dictation was timed, the speed line.
DictateTask addHoldTask(QVBoxLayout& column, const OnboardingModel& model, const QString& talkKey);

} // namespace

// The practice needs the accessibility permission. Without it a notice with a link takes the
// task's place, and the returned DictateTask is left as it was constructed, so a caller has to
// expect one without a task row.
DictateTask addDictatePage(QVBoxLayout& column, const OnboardingModel& model,
                           const TalkKeyFacts& facts,
                           const std::function<void()>& askAccessibility)
{
    const QString& talkKey = facts.talkKey;
    DictateTask shown;
    addStepText(column, L("onb.dict.title2", {talkKey}), L("onb.dict.body2"));
    if (!model.permissions().ax) {
        auto* notice =
            new ui::KeyTextLabel(L("onb.dict.needAX", {talkKey}), 13, QFont::Normal, palette::kInk);
        QWidget* box = boxed(notice, {.fill = palette::kPanel, .radius = 10}, QMargins(12, 12, 12, 12));
        auto* link = new OnboardingButton(L("onb.dict.openAX") + QStringLiteral(" ›"),
                                          OnboardingButton::Look::link);
        box->layout()->addWidget(link);
        onClick(link, askAccessibility);
        column.addWidget(box);
    } else {
        shown = addHoldTask(column, model, talkKey);
    }
    // Another application that takes fn would keep the talk key from the practice.
    if (facts.fnTaker)
        addNote(column, L("onb.fn.conflict", {*facts.fnTaker}, Values::isolated));
    // Added with or without the permission, below whichever of the notice and the task was built.
    column.addWidget(new TalkKeyRow);
    return shown;
}

namespace {

DictateTask addHoldTask(QVBoxLayout& column, const OnboardingModel& model, const QString& talkKey)
{
    addGap(column, kTaskAbove);
    const bool done = model.holdDone();
    DictateTask shown;
    shown.task = taskRow(done, done ? L("onb.dict.holdDone") : L("onb.dict.holdTask", {talkKey}),
                         !done);
    column.addWidget(shown.task);
    // No timed dictation yet means no speed line, and shown.rate is left unset.
    if (const std::optional<int> rate = model.dictRate()) {
        // Rounded to a whole factor and never below 2. A rate of 150 gives 150 / 40 = 3.75, shown
        // as 4; a rate of 50 gives 1.25, rounded to 1 and raised to 2.
        const int speedUp =
            std::max(kLeastSpeedUp, int(std::lround(double(*rate) / kWordsTypedPerMinute)));
        // The bolt in the granted green, then the line.
        constexpr int kBoltSpacing = 7;
        constexpr double kBoltSize = 11;
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kBoltSpacing);
        row->addWidget(new ui::SymbolView(ui::Symbol::boltFilled, kBoltSize, palette::kGranted), 0,
                       Qt::AlignVCenter);
        // The stretch of 1 gives the text all the width the bolt leaves, so a long translation has
        // room before it wraps.
        row->addWidget(makeText(L("onb.dict.rate", {*rate, speedUp}), 13, QFont::Medium,
                                palette::kInk),
                       1);
        addGap(column, kRateAbove);
        // The caller gets the whole tinted box, not the line inside it, so whatever it does with
        // shown.rate covers the background too.
        shown.rate = boxed(line, {.fill = palette::kGranted, .opacity = kRateTint, .radius = 9},
                           QMargins(11, 7, 11, 7));
        column.addWidget(shown.rate);
    }
    return shown;
}

} // namespace

namespace {

constexpr int kStepsSpacing = 12;
constexpr int kWaitingAbove = 16;
// The waiting row: the small spinning indicator, then its text.
constexpr int kWaitingSpacing = 8;
constexpr double kWaitingSpinnerSide = 16;
constexpr int kCalloutIndent = 30;
// The accent behind the no-hold callout.
constexpr double kCalloutTint = 0.07;
constexpr double kCalloutLine = 0.28;
constexpr double kCalloutTextOpacity = 0.75;

// Everything but pasted reads as copied, none included. addTryPage rules none out first;
// addTryResultColumn passes the result on unchecked, so it is meant for a dictation already
// delivered.
QString deliveredText(TryResult result)
{
    return L(result == TryResult::pasted ? "onb.try.successPasted" : "onb.try.successCopied");
}

// Where the user is asked to point: no need to hold the mouse button.
QWidget* noHoldCallout()
{
    constexpr int kDemoSpacing = 12;
    auto* texts = new QWidget;
    auto* row = new QHBoxLayout(texts);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kDemoSpacing);
    row->addWidget(new WiggleDemo);
    // Created without a parent; row->addLayout below hands it over, with the stretch that lets the
    // texts fill the width beside the demo.
    auto* layout = new QVBoxLayout;
    layout->setSpacing(2);
    layout->addWidget(
        makeText(L("onb.noHold.title"), 14, QFont::DemiBold, palette::kAccent));
    InkLabel* sub = makeText(L("onb.noHold.sub"), 12.5, QFont::Normal, palette::kInk);
    sub->setInkOpacity(kCalloutTextOpacity);
    layout->addWidget(sub);
    row->addLayout(layout, 1);
    // Fill and border use the same accent and differ only in opacity, 0.07 against 0.28, so the
    // edge stands out from the faint ground.
    QWidget* callout = boxed(texts,
                             {.fill = palette::kAccent,
                              .opacity = kCalloutTint,
                              .radius = 12,
                              .border = palette::kAccent,
                              .borderOpacity = kCalloutLine},
                             QMargins(10, 9, 10, 9));
    // The text given for the callout as a whole repeats the two labels' strings, so a change to
    // either label has to be made here too.
    ui::readAsOne(*callout, L("onb.noHold.title") + u'\n' + L("onb.noHold.sub"));
    return callout;
}

// The symbol of a task's tip, in the ink at 0.7, centred in its frame.
class TipSymbol : public QWidget
{
public:
    static constexpr QSize kFrame{56, 40};
    static constexpr double kSize = 20;
    static constexpr double kOpacity = 0.7;

    explicit TipSymbol(ui::Symbol symbol)
        : m_symbol(symbol)
    {
        // Fixed, so the text beside it starts at the same place in every tip, whatever the
        // symbol's shape.
        setFixedSize(kFrame);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Looked up at each paint instead of being stored, so the next repaint uses the palette's
        // current ink.
        QColor ink = palette::kInk.in(*this);
        ink.setAlphaF(float(kOpacity));
        // Converted to QRectF before taking the centre, because QRect::center() works in whole
        // pixels and would give 27, 19. Here the centre of the 56 by 40 frame is 28, 20, and the
        // 20-wide square starts at 18, 10.
        const QRectF square(QRectF(rect()).center() - QPointF(kSize / 2, kSize / 2),
                            QSizeF(kSize, kSize));
        ui::drawSymbol(painter, m_symbol, square, ink);
    }

private:
    ui::Symbol m_symbol;
};

// The tip of the click and select tasks: the task's symbol, then what to do.
QWidget* tipCard(ui::Symbol symbol, const QString& text)
{
    constexpr int kSymbolSpacing = 12;
    auto* card = new ui::TintPanel({.fill = palette::kPanel, .radius = 12, .border = palette::kLine});
    // The card is given the same text as its label, as the symbol carries no words of its own.
    ui::readAsOne(*card, text);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 9, 10, 9);
    row->setSpacing(kSymbolSpacing);
    row->addWidget(new TipSymbol(symbol), 0, Qt::AlignVCenter);
    row->addWidget(makeText(text, 14, QFont::DemiBold, palette::kInk), 1, Qt::AlignVCenter);
    return card;
}

} // namespace

// Two pages in one: the numbered steps with a waiting row until a dictation is delivered, then
// only the line that says how it was. Returns that line, or null while waiting, so the caller has
// to check.
QWidget* addTryPage(QVBoxLayout& column, const OnboardingModel& model, const QString& talkKey)
{
    const TryResult result = model.tryResult();
    addStepText(column, L(result == TryResult::none ? "onb.try.title" : "onb.try.success"),
                QString());
    if (result != TryResult::none) {
        QLabel* delivered = makeText(deliveredText(result), 14, QFont::Normal, palette::kInkMuted);
        column.addWidget(delivered);
        return delivered;
    }
    auto* steps = new QVBoxLayout;
    steps->setSpacing(kStepsSpacing);
    steps->addWidget(numberRow(1, L("onb.try.step2", {talkKey}), std::nullopt));
    steps->addWidget(numberRow(2, L("onb.try.pointAt"), L("onb.try.say")));
    // A leading space, which a layout mirrors as it does its items (not so its margins).
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(0, 0, 0, 0);
    indented->addSpacing(kCalloutIndent);
    // The callout sits between steps 2 and 3 because it belongs to the pointing that step 2 asks
    // for.
    indented->addWidget(noHoldCallout());
    steps->addLayout(indented);
    steps->addWidget(numberRow(3, L("onb.try.step3"), std::nullopt));
    column.addLayout(steps);
    addGap(column, kWaitingAbove);
    auto* waiting = new QHBoxLayout;
    waiting->setSpacing(kWaitingSpacing);
    auto* spinner = new ui::Spinner(kWaitingSpinnerSide, palette::kInkMuted);
    // The return value is null in this state, so the object name is the way to find the spinner
    // from outside, for instance with findChild.
    spinner->setObjectName(QStringLiteral("try.waiting"));
    waiting->addWidget(spinner, 0, Qt::AlignVCenter);
    waiting->addWidget(makeText(L("onb.try.waiting"), 13, QFont::Normal, palette::kInkMuted), 1,
                       Qt::AlignVCenter);
    column.addLayout(waiting);
    return nullptr;
}

// The delivered state of the try page on its own, with the same title and line, for a column that
// never shows the steps.
void addTryResultColumn(QVBoxLayout& column, const OnboardingModel& model)
{
    addStepText(column, L("onb.try.success"), QString());
    column.addWidget(makeText(deliveredText(model.tryResult()), 14, QFont::Normal,
                              palette::kInkMuted));
}

// The pointing page's header: its title, a heading, over a larger line than a step's text.
void addPointHeader(QVBoxLayout& column)
{
    constexpr int kSpacing = 6;
    const QString title = L("onb.point.title");
    auto* heading = new ui::KeyTextLabel(title, 28, QFont::DemiBold, palette::kInk);
    heading->setKeys({});
    // The larger label is built here instead of through addStepText, so the heading role has to be
    // set by hand.
    ui::markAsHeading(*heading, title);
    column.addWidget(heading);
    addGap(column, kSpacing);
    auto* ways = new ui::KeyTextLabel(L("onb.point.ways"), 19, QFont::Medium, palette::kInkSoft);
    ways->setKeys({});
    column.addWidget(ways);
    addGap(column, kStepTextBelow);
}

// Builds the header and the one tip that fits the task, and returns the tip so the caller can tell
// it from the header.
QWidget* addPointPage(QVBoxLayout& column, LearnTask task)
{
    addPointHeader(column);
    QWidget* tip = nullptr;
    switch (task) {
    case LearnTask::point:
    // Done has no tip of its own and shows the pointing callout again, so the page keeps a tip
    // after the last task.
    case LearnTask::done:
        tip = noHoldCallout();
        break;
    case LearnTask::click:
        tip = tipCard(ui::Symbol::cursorArrowRays, L("onb.learn.tipClick"));
        break;
    case LearnTask::select:
        tip = tipCard(ui::Symbol::characterCursorIBeam, L("onb.learn.tipSelect"));
        break;
    }
    // The cases above cover all of LearnTask. A new task needs its own case, or tip would still be
    // null here.
    column.addWidget(tip);
    return tip;
}

} // namespace quillon::onboarding
