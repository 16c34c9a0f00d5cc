#include "onboarding/OnboardingView.h"

#include "onboarding/TryHereTag.h"

#include "account/Account.h"
#include "contribution/Consent.h"
#include "onboarding/DictateVisual.h"
#include "onboarding/ImproveRow.h"
#include "onboarding/LearnPointVisual.h"
#include "onboarding/MeterVisual.h"
#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingFrame.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/PasteLineDemo.h"
#include "onboarding/StepIllustrations.h"
#include "onboarding/TryHereTag.h"
#include "onboarding/TryPageVisual.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"
#include "ui/components/ScreenFit.h"
#include "ui/looks/Reveal.h"
#include "ui/resultcard/ResultCard.h"
#include "ui/settings/Prefs.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quillon::onboarding {

namespace {

constexpr int kHeaderTop = 34;
constexpr int kFooterBottom = 26;
constexpr int kStageInset = 12;
constexpr int kResultColumnWidth = 236;
constexpr int kResultSpacing = 24;
constexpr double kResultBodyHeight = 250;
constexpr int kImproveRowAbove = 22;
constexpr int kDemoAbove = 16;
// The demo rises this far into its place as it fades in.
constexpr double kDemoDrop = 6;
constexpr std::chrono::milliseconds kDemoReveal{300};
constexpr std::chrono::milliseconds kTipFade{250};
// The try page's result comes in at the pace of a page change.
constexpr std::chrono::milliseconds kDeliveredFade{250};

ui::Reveal::Motion pageFade()
{
    return {.in = OnboardingView::kPageFade, .curve = QEasingCurve::InOutQuad};
}

// The contribution opt-in shows once signed in, while contribution is on and has an account.
bool showsImproveRow(const SignInFacts& facts)
{
    return facts.signedIn && featureContributeEnabled() && Contribute::hasAccount();
}

AccountFacts accountFacts(const account::Account& account)
{
    return {.signedIn = account.signedIn(), .signInServiceDown = account.signInServiceDown()};
}

void clearLayout(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once: a focus left on it would otherwise stay on a page that went.
            widget->hide();
            widget->deleteLater();
        }
        if (QLayout* inner = item->layout())
            clearLayout(*inner);
        delete item;
    }
}

// The step's column as tall as its content, and scrolling where a long language makes the content
// taller than the page: nothing is squeezed over the header or the footer.
class ColumnScroll : public QScrollArea
{
public:
    explicit ColumnScroll(QWidget* column)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setFixedWidth(OnboardingView::kColumnWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // Its controls take the focus, the column itself none: Tab never stops on nothing.
        setFocusPolicy(Qt::NoFocus);
        // The page's paper shows through: a scroll area fills its viewport and its content.
        viewport()->setAutoFillBackground(false);
        setWidget(column);
        column->setAutoFillBackground(false);
    }

    QSize sizeHint() const override
    {
        const QWidget& column = *widget();
        const int width = OnboardingView::kColumnWidth;
        return {width, column.hasHeightForWidth() ? column.heightForWidth(width)
                                                  : column.sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {OnboardingView::kColumnWidth, 0}; }

protected:
    // The scroll bar, when the content needs it, stands beside the column rather than on it.
    void resizeEvent(QResizeEvent* event) override
    {
        const QSize hint = sizeHint();
        const int bar = hint.height() > height() ? verticalScrollBar()->sizeHint().width() : 0;
        setFixedWidth(hint.width() + bar);
        QScrollArea::resizeEvent(event);
    }
};

} // namespace

OnboardingView::OnboardingView(OnboardingModel& model, account::Account& account, Actions actions,
                               QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_account(account)
    , m_actions(std::move(actions))
    , m_header(new ProgressHeader)
    , m_headerHolder(new QWidget)
    , m_page(new QHBoxLayout)
    , m_footer(new Footer({.back = [this] { m_model.back(); },
                           .next = [this] { m_model.advanceAfterSignIn(); },
                           .finish = [this] { m_model.finishSetup(); }}))
    , m_scroll(new QScrollArea)
    , m_body(new QWidget)
{
    // The designed size; a window cut to a small screen cuts the view with it, its page then
    // scrolling between the header and the footer, which stays in view.
    setMaximumSize(kSize);
    resize(kSize);
    setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* footerHolder = new QWidget;
    auto* footerLayout = new QVBoxLayout(footerHolder);
    footerLayout->setContentsMargins(kSideInset, 0, kSideInset, kFooterBottom);
    footerLayout->addWidget(m_footer);
    m_body->setFixedSize(kSize.width(), kSize.height() - footerHolder->sizeHint().height());
    m_scroll->installEventFilter(this);
    m_body->installEventFilter(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control; the area is scrolled by them, the wheel and its bars.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_body);
    // The view's paper shows through: a scroll area fills its viewport and its content.
    m_body->setAutoFillBackground(false);
    ui::scrollFocusIntoView(*m_scroll);
    outer->addWidget(m_scroll, 1);
    outer->addWidget(footerHolder);
    auto* stack = new QVBoxLayout(m_body);
    stack->setContentsMargins(kSideInset, kHeaderTop, kSideInset, 0);
    stack->setSpacing(0);
    auto* holder = new QVBoxLayout(m_headerHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(m_header);
    // The header keeps its place during a sign-in-only visit but cannot be seen.
    m_headerHolder->setFixedHeight(m_header->sizeHint().height());
    stack->addWidget(m_headerHolder);
    m_page->setSpacing(kColumnSpacing);
    stack->addLayout(m_page, 1);
    m_modelObserver = m_model.observe([this] { refresh(); });
    m_accountObserver = m_account.observe([this] { refresh(); });
    // A language chosen elsewhere (the General page) reaches the open window too; queued, as the
    // change is announced from inside the chooser's own signal.
    connect(&ui::Prefs::shared(), &ui::Prefs::changed, this, &OnboardingView::refresh,
            Qt::QueuedConnection);
    refresh();
}

OnboardingView::~OnboardingView()
{
    m_model.removeObserver(m_modelObserver);
    m_account.removeObserver(m_accountObserver);
}

// Qt keeps both bars once each has made room for the other, though the page would fit the
// whole area: a bar is offered only while the page is larger than the area that way.
void OnboardingView::offerScrollBars()
{
    const QSize area = m_scroll->size();
    const QSize page = m_body->size();
    m_scroll->setHorizontalScrollBarPolicy(page.width() > area.width() ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(page.height() > area.height() ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
}

bool OnboardingView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == m_scroll || watched == m_body))
        offerScrollBars();
    return QWidget::eventFilter(watched, event);
}

void OnboardingView::refresh()
{
    m_header->setSection(sectionOf(m_model.step()));
    m_header->setVisible(!m_model.signInOnly());
    m_footer->show(footerButtons(m_model, accountFacts(m_account)));
    const QString signature = pageSignature();
    if (signature != m_shownSignature) {
        m_shownSignature = signature;
        rebuildPage();
    }
    if (m_dictate)
        m_dictate->refresh();
    if (m_learn)
        m_learn->refresh();
    if (m_demo) {
        // Once the point task is done the demo follows what the practice saw last.
        m_demo->setSeen(m_model.learnSeen());
        m_demoReveal->set(demoShown() ? ui::Reveal::State::shown : ui::Reveal::State::hidden);
    }
    if (m_meter) {
        const bool granted = m_model.permissions().mic;
        m_meter->setState(granted ? m_model.level() : 0, granted);
    }
}

QString OnboardingView::pageSignature() const
{
    QStringList parts{QString::number(rawValue(m_model.step())), currentUILanguage()};
    const PermissionState& state = m_model.permissions();
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    switch (m_model.step()) {
    case Step::signIn: {
        const SignInFacts facts = SignInFacts::of(m_account);
        parts << flag(facts.signedIn) << flag(facts.exchanging) << flag(facts.waiting)
              << flag(facts.serviceDown) << flag(facts.probing) << facts.error.value_or(QString())
              << facts.email.value_or(QString()) << facts.name.value_or(QString())
              << flag(showsImproveRow(facts));
        break;
    }
    case Step::microphone:
        parts << flag(state.mic) << flag(state.micDenied) << state.micName.value_or(QString())
              << flag(state.micIsBluetooth) << flag(m_model.promptElsewhere());
        break;
    case Step::accessibility:
        parts << flag(state.ax);
        break;
    case Step::screen:
        parts << flag(state.screen);
        break;
    case Step::languages:
        parts << m_model.spokenLanguages().join(u',');
        break;
    case Step::learn:
        // The tip of done is the one of point: the column changes with the tip only.
        parts << QString::number(
            int(m_model.learnTask() == LearnTask::done ? LearnTask::point : m_model.learnTask()));
        break;
    case Step::tryIt:
        parts << QString::number(int(m_model.tryResult()))
              << (m_model.tryDraft() ? m_model.tryDraft()->sessionFolder : QString());
        break;
    case Step::dictate:
        // The chat follows the rest in place, so the practice field keeps focus and caret.
        parts << flag(state.ax) << flag(m_model.holdDone())
              << QString::number(m_model.dictRate().value_or(0)) << talkKey()
              << fnTaker().value_or(QString());
        break;
    default:
        break;
    }
    if (m_actions.accessibilityFacts) {
        const AccessibilityFacts facts = m_actions.accessibilityFacts();
        parts << facts.needRestart.join(u',') << flag(facts.soundSettingsMissing);
    }
    return parts.join(u'|');
}

ui::Reveal* OnboardingView::comeIn(QWidget& piece, bool changed, ui::Reveal::Motion motion)
{
    return ui::Reveal::enter(piece, motion,
                             changed ? ui::Reveal::Entry::comingIn : ui::Reveal::Entry::atOnce);
}

void OnboardingView::showTip(QWidget& tip)
{
    // Done shows point's callout: only a new callout fades in, and not on the page's first build.
    const LearnTask task =
        m_model.learnTask() == LearnTask::done ? LearnTask::point : m_model.learnTask();
    const bool changed = m_shownTip && *m_shownTip != task;
    m_shownTip = task;
    m_tipReveal = comeIn(tip, changed, {.in = kTipFade});
}

void OnboardingView::showDictateTask(const DictateTask& shown)
{
    const std::optional<ShownPractice> before = std::exchange(
        m_shownDictate, ShownPractice{.task = shown.task != nullptr,
                                      .holdDone = m_model.holdDone(),
                                      .rate = shown.rate != nullptr});
    if (!shown.task)
        return;
    // The row is rebuilt for every change of the page: only a task the practice changed fades in.
    const bool practised = before && before->task;
    m_taskReveal =
        comeIn(*shown.task, practised && before->holdDone != m_model.holdDone(),
               {.spring = OnboardingModel::kPracticeLanding});
    if (shown.rate) {
        // The speed line comes down from above its place as it fades in.
        const double height = shown.rate->sizeHint().height();
        m_rateReveal = comeIn(*shown.rate, practised && !before->rate,
                              {.drop = -height, .spring = OnboardingModel::kPracticeLanding});
    }
}

void OnboardingView::showDelivered(QWidget* delivered)
{
    const std::optional<TryResult> before = std::exchange(m_shownTry, m_model.tryResult());
    if (delivered)
        m_deliveredReveal = comeIn(*delivered, before == TryResult::none, {.in = kDeliveredFade});
}

bool OnboardingView::demoShown() const
{
    return m_model.learnTask() != LearnTask::point || m_model.learnJustDone();
}

QString OnboardingView::talkKey() const
{
    return m_actions.talkKeyText ? m_actions.talkKeyText() : QString();
}

std::optional<QString> OnboardingView::fnTaker() const
{
    return m_actions.fnTaker ? m_actions.fnTaker() : std::nullopt;
}

void OnboardingView::rebuildPage()
{
    m_meter = nullptr;
    m_demo = nullptr;
    m_demoReveal = nullptr;
    m_tipReveal = nullptr;
    m_taskReveal = nullptr;
    m_rateReveal = nullptr;
    m_deliveredReveal = nullptr;
    if (m_model.step() != Step::learn)
        m_shownTip.reset();
    if (m_model.step() != Step::dictate)
        m_shownDictate.reset();
    if (m_model.step() != Step::tryIt)
        m_shownTry.reset();
    delete m_tryHere;
    const std::optional<PageFocus> focus = pageFocus();
    // Every change of the step fades the pages, forward, back or resumed; not the first page.
    const bool newStep = m_shownStep && *m_shownStep != m_model.step();
    // A page built again while the last one still fades (the step's own first changes) comes in
    // the same way.
    const bool fading = newStep || (m_leavingPage && m_leavingPage->isVisible());
    m_shownStep = m_model.step();
    m_pageReveal = nullptr;
    if (newStep)
        fadeOutPage();
    // The practice chat and area stay while their step does, so the field keeps focus, caret
    // and undo, and the area its pointer and note; a new interface language builds them afresh,
    // as their texts are the old language's.
    const bool sameLanguage = m_shownLanguage == currentUILanguage();
    m_shownLanguage = currentUILanguage();
    QWidget* keptStage = nullptr;
    if (!sameLanguage) {
        m_dictate = nullptr;
        m_learn = nullptr;
    } else if (m_dictate && m_model.step() == Step::dictate) {
        keptStage = m_dictate->parentWidget();
        m_page->removeWidget(keptStage);
    } else if (m_learn && m_model.step() == Step::learn) {
        keptStage = m_learn->parentWidget();
        m_page->removeWidget(keptStage);
    } else {
        m_dictate = nullptr;
        m_learn = nullptr;
    }
    clearLayout(*m_page);
    m_tryCard.reset();
    const bool resultPage = showsResultPage();
    m_page->setSpacing(resultPage ? kResultSpacing : kColumnSpacing);
    if (resultPage) {
        buildResultPage();
    } else {
        m_page->addWidget(new ColumnScroll(buildColumn()), 0, Qt::AlignVCenter);
        QWidget* stage = keptStage ? keptStage : buildVisual();
        m_page->addWidget(stage, 0, Qt::AlignCenter);
        if (showsTryHereTag(m_model)) {
            m_tryHere = new TryHereTag;
            m_tryHere->layOver(*stage);
        }
    }
    if (fading)
        fadeInPage();
    orderTabs();
    if (focus)
        restoreFocus(*focus);
}

void OnboardingView::fadeOutPage()
{
    delete m_leavingPage;
    const QRect area = m_page->geometry();
    if (area.isEmpty() || !isVisible())
        return;
    auto* leaving = new QLabel(m_body);
    leaving->setPixmap(m_body->grab(area));
    leaving->setGeometry(area);
    leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    leaving->setAccessibleName(QString());
    leaving->show();
    leaving->raise();
    m_leavingPage = leaving;
    auto* reveal = new ui::Reveal(*leaving, pageFade(), ui::Reveal::State::shown);
    reveal->set(ui::Reveal::State::hidden);
}

void OnboardingView::fadeInPage()
{
    for (int i = 0; i < m_page->count(); ++i) {
        if (QWidget* part = m_page->itemAt(i)->widget()) {
            ui::Reveal* reveal = ui::Reveal::enter(*part, pageFade(), ui::Reveal::Entry::comingIn);
            if (!m_pageReveal)
                m_pageReveal = reveal;
        }
    }
    // Under the last page's picture until that has faded.
    if (m_leavingPage)
        m_leavingPage->raise();
}

QList<QWidget*> OnboardingView::pageControls() const
{
    QList<QWidget*> controls;
    for (int i = 0; i < m_page->count(); ++i) {
        QWidget* part = m_page->itemAt(i)->widget();
        if (!part)
            continue;
        // Children come in the order they were laid out: down the column, then the picture.
        for (QWidget* widget : part->findChildren<QWidget*>()) {
            // A new page's controls show on the next turn: only those hidden on purpose (a
            // piece that has not come in yet) are left out.
            const bool hidden =
                widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
            if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && !hidden)
                controls.append(widget);
        }
    }
    return controls;
}

void OnboardingView::orderTabs()
{
    QList<QWidget*> order = pageControls();
    order << m_footer->backButton() << m_footer->skipButton() << m_footer->mainButton();
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

std::optional<OnboardingView::PageFocus> OnboardingView::pageFocus() const
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused) || m_footer->isAncestorOf(focused))
        return std::nullopt;
    return PageFocus{.name = focused->objectName(),
                     .index = pageControls().indexOf(focused),
                     .step = m_model.step()};
}

void OnboardingView::restoreFocus(const PageFocus& focus)
{
    const QList<QWidget*> controls = pageControls();
    QWidget* target = nullptr;
    if (!focus.name.isEmpty()) {
        const auto same = std::find_if(controls.begin(), controls.end(), [&](QWidget* widget) {
            return widget->objectName() == focus.name;
        });
        if (same != controls.end())
            target = *same;
    }
    if (!target && focus.step == m_model.step() && focus.index >= 0 &&
        focus.index < controls.size())
        target = controls.at(focus.index);
    // A control that went with its page hands the focus to the page's main button.
    if (!target)
        target = m_footer->mainButton();
    target->setFocus(Qt::OtherFocusReason);
}

void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    OnboardingButton* main = m_footer->mainButton();
    if (returnKey && modifiers == Qt::NoModifier && main->isVisible() && main->isEnabled()) {
        main->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool OnboardingView::showsResultPage() const
{
    return m_model.step() == Step::tryIt && m_model.tryResult() != TryResult::none &&
           m_model.tryDraft();
}

void OnboardingView::buildResultPage()
{
    auto* column = new QWidget;
    column->setFixedWidth(kResultColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addTryResultColumn(*layout, m_model);
    m_page->addWidget(column, 0, Qt::AlignVCenter);
    const TryDraft& draft = *m_model.tryDraft();
    ui::ResultCardHost host;
    // Later, so the card is not deleted under its own close button.
    host.close = [this] {
        if (m_tryCard)
            m_tryCard->flushSave();
        QTimer::singleShot(0, this, [this] { m_model.finishSetup(); });
    };
    m_tryCard = ui::makeResultCard(draft.markdown, draft.sessionFolder, std::move(host),
                                   {.interactive = true, .maxBodyHeight = kResultBodyHeight});
    if (m_tryCard)
        m_page->addWidget(m_tryCard->widget(), 0, Qt::AlignVCenter);
    m_page->addStretch();
}

QWidget* OnboardingView::buildColumn()
{
    // Made inside the view, so that the texts resolve their colours in the window's appearance.
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const AccessibilityFacts facts =
        m_actions.accessibilityFacts ? m_actions.accessibilityFacts() : AccessibilityFacts{};
    switch (m_model.step()) {
    case Step::welcome:
        addWelcomePage(*layout);
        break;
    case Step::signIn: {
        const SignInFacts signIn = SignInFacts::of(m_account);
        addSignInStep(*layout, signIn, m_actions.signIn);
        if (showsImproveRow(signIn)) {
            addGap(*layout, kImproveRowAbove);
            layout->addWidget(new ImproveRow(m_model, ui::Prefs::shared()));
        }
        break;
    }
    case Step::microphone:
        addMicrophonePage(*layout, m_model, m_actions.permissions, facts.soundSettingsMissing);
        break;
    case Step::accessibility:
        addAccessibilityPage(*layout, m_model, m_actions.permissions, facts.needRestart,
                             displayServer());
        break;
    case Step::screen:
        addScreenPage(*layout, m_model, displayServer());
        break;
    case Step::languages:
        addLanguageStep(*layout, m_model.defaultSpokenLanguages(), m_model.spokenLanguages(),
                        m_actions.languages);
        break;
    case Step::dictate:
        showDictateTask(
            addDictatePage(*layout, m_model, {.talkKey = talkKey(), .fnTaker = fnTaker()},
                           m_actions.permissions.askAccessibility));
        break;
    case Step::learn: {
        showTip(*addPointPage(*layout, m_model.learnTask()));
        addGap(*layout, kDemoAbove);
        m_demo = new PasteLineDemo(m_model.learnSeen(), kColumnWidth);
        // It keeps its place while hidden, so the page does not move when it shows.
        m_demoReveal = new ui::Reveal(*m_demo, kDemoReveal, kDemoDrop,
                                      demoShown() ? ui::Reveal::State::shown
                                                  : ui::Reveal::State::hidden);
        layout->addWidget(m_demo);
        break;
    }
    case Step::tryIt:
        showDelivered(addTryPage(*layout, m_model, talkKey()));
        break;
    }
    layout->addStretch();
    return column;
}

QWidget* OnboardingView::buildVisual()
{
    if (m_model.step() != Step::signIn)
        m_cardSignedIn.reset();
    switch (m_model.step()) {
    case Step::signIn: {
        // A card built anew for a change of account changes from the state the last one showed.
        const SignInFacts facts = SignInFacts::of(m_account);
        const bool was = m_cardSignedIn.value_or(facts.signedIn);
        m_cardSignedIn = facts.signedIn;
        return new Stage(new SignInCard(facts, was));
    }
    case Step::microphone: {
        m_meter = new MeterVisual;
        return new Stage(m_meter);
    }
    case Step::learn: {
        m_learn = new LearnPointVisual(m_model);
        m_learn->setFixedSize(Stage::kSize - QSize(2 * kStageInset, 2 * kStageInset));
        return new Stage(m_learn);
    }
    case Step::welcome:
        return new Stage(new WelcomeVisual);
    case Step::accessibility: {
        // A grant while the step shows slides the switch on.
        const bool on = m_model.permissions().ax;
        const bool was = m_shownAx.value_or(on);
        m_shownAx = on;
        return new Stage(new SwitchVisual(on, was));
    }
    case Step::screen:
        return new Stage(new DialogVisual(m_model.permissions().screen));
    case Step::languages:
        return new Stage(new GlobeVisual);
    case Step::tryIt: {
        if (m_model.tryResult() != TryResult::none)
            return new Stage(new SuccessVisual);
        auto* page = new TryPageVisual;
        page->setFixedSize(Stage::kSize - QSize(2 * kStageInset, 2 * kStageInset));
        return new Stage(page);
    }
    case Step::dictate: {
        m_dictate = new DictateVisual(m_model, m_actions.talkKeyText);
        m_dictate->setFixedSize(Stage::kSize - QSize(2 * kStageInset, 2 * kStageInset));
        return new Stage(m_dictate);
    }
    default:
        return new Stage;
    }
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette::kPaper.in(*this));
}

} // namespace quillon::onboarding
