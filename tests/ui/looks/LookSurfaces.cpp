/*
 * Builds the widgets that the look tests render, each found by a plain text name. The list of
 * names and the lookup by name walk the same four sources in the same order: main pages,
 * galleries, onboarding steps and practice states. A name from the list therefore leads back to
 * the source it came from. Small wrapper widgets supply what a surface needs around it, such as a
 * frozen animation time, an environment variable or a painted background. Listing builds no
 * widget; one is made only when its name is asked for.
 */
#include "tests/ui/looks/LookSurfaces.h"

#include "account/Account.h"
#include "diagnostics/interface/OnboardingPreview.h"
#include "onboarding/LivePicture.h"
#include "onboarding/OnboardingView.h"
#include "tests/support/ScopedEnvironment.h"
#include "ui/components/FieldGallery.h"
#include "ui/feedback/FeedbackView.h"
#include "ui/insights/SharePreview.h"
#include "ui/looks/Icons.h"
#include "ui/main/AccountBar.h"
#include "ui/main/MainView.h"
#include "ui/main/Sidebar.h"
#include "ui/resultcard/ResultCard.h"
#include "ui/settings/Prefs.h"
#include "ui/updates/UpdateGallery.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

namespace quillon::test {

namespace {

using Maker = std::function<QWidget*(ui::MainNav&)>;

// Shared by the list, the lookup and the fixed-size test, so the three agree on which names are
// onboarding pages.
const QString kOnboardingPrefix = QStringLiteral("onboarding-");

// An onboarding page in its preview state, with the model it shows.
class OnboardingPage : public QWidget
{
public:
    explicit OnboardingPage(onboarding::Step step,
                            const diagnostics::OnboardingPreviewRequest& request = {})
        : m_model({.defaultSpokenLanguages = [] { return QStringList{QStringLiteral("en")}; }})
    {
        // The time and the model's step are both set before the view is built, so the view starts
        // from the frozen, prepared state. The time is shared by the whole process: destroying one
        // page releases it for any other page still alive.
        onboarding::LivePicture::previewTime() = kFrozenTime;
        diagnostics::prepareStep(m_model, step, request);
        // The surrounding window's layout can't stretch the page, which is what hasFixedSize
        // reports for its name.
        setFixedSize(onboarding::OnboardingView::kSize);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new onboarding::OnboardingView(m_model, account::Account::shared(), {}, this);
        layout->addWidget(m_view);
    }
    ~OnboardingPage() override
    {
        // The view observes the model, a member that goes before the children would.
        delete m_view;
        onboarding::LivePicture::previewTime().reset();
    }

private:
    // Moving pictures hold one frame.
    static constexpr double kFrozenTime = 0.5;
    onboarding::OnboardingModel m_model;
    onboarding::OnboardingView* m_view = nullptr;
};

// The pointing practice on its later tasks: the click task with the hint that the button need not
// be held, and all three done.
struct PracticeState
{
    const char* name;
    diagnostics::OnboardingPreviewRequest request;
};
const std::vector<PracticeState>& practiceStates()
{
    // Built on the first call and kept, so the returned reference stays valid for later calls.
    static const std::vector<PracticeState> states = {
        {"learnClick", {.learnTask = QStringLiteral("click"), .learnPressed = true}},
        {"learnDone", {.learnTask = QStringLiteral("done")}},
    };
    return states;
}

// The sidebar as a preview shows it, with the test build's keys tag.
class SidebarWithKeysTag : public QWidget
{
public:
    explicit SidebarWithKeysTag(ui::MainNav& nav)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ui::Sidebar(nav, this));
        layout->addStretch();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Covers the whole widget, including the empty stretch beside the sidebar.
        QPainter(this).fillRect(rect(), ui::palette::kSidebar.in(*this));
    }

private:
    // As a member it is initialised before the constructor's body runs, so the variable is already
    // set when the sidebar is created there.
    quillon::testing::ScopedEnvironment m_forced{"QUILLON_PREVIEW_TESTTAG", "1"};
};

// The result card as a still render shows a result of a paragraph and two action lines.
class ResultCardSurface : public QWidget
{
public:
    ResultCardSurface()
        : m_card(ui::makeResultCard(QStringLiteral("Hello there, this is the result of a short "
                                                   "dictation.\n\n> Clicked Save\n\n> Typed hello"),
                                    m_folder.path(), {}, {.interactive = false}))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_card->widget(), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), ui::palette::kCanvas.in(*this));
    }

private:
    // Must stay declared before the card: the card's initialiser reads this path, and members are
    // destroyed in reverse, so the folder outlives the card.
    QTemporaryDir m_folder;
    std::unique_ptr<ui::HostedResultCard> m_card;
};

// Each maker returns a new widget without a parent, which the caller has to own. A gallery added
// here is both listed and buildable with no other change.
const std::vector<std::pair<QString, Maker>>& galleries()
{
    static const std::vector<std::pair<QString, Maker>> made{
        {QStringLiteral("fields"), [](ui::MainNav&) { return new ui::FieldGallery; }},
        {QStringLiteral("icons"), [](ui::MainNav&) { return new ui::IconGallery; }},
        {QStringLiteral("feedback"),
         [](ui::MainNav&) { return new ui::FeedbackView(ui::FeedbackModel::make(), [] {}); }},
        {QStringLiteral("updates"), [](ui::MainNav&) { return new ui::UpdateGallery; }},
        {QStringLiteral("menu"),
         [](ui::MainNav& nav) {
             return new ui::AccountMenuPreview(nav, account::Account::shared());
         }},
        {QStringLiteral("share"),
         [](ui::MainNav&) { return new ui::SharePreview(ui::SharePreview::Shows::panel); }},
        {QStringLiteral("cards"),
         [](ui::MainNav&) { return new ui::SharePreview(ui::SharePreview::Shows::cards); }},
        {QStringLiteral("sidebar"), [](ui::MainNav& nav) { return new SidebarWithKeysTag(nav); }},
        {QStringLiteral("result"), [](ui::MainNav&) { return new ResultCardSurface; }},
    };
    return made;
}

} // namespace

// Names must stay distinct even after the tests turn "-" into "_" for their case names, as with
// "onboarding-learnDone", which becomes "onboarding_learnDone".
QStringList lookSurfaces()
{
    QStringList names;
    for (const ui::MainPage page : ui::allMainPages())
        names.append(ui::rawValue(page));
    for (const auto& [name, make] : galleries())
        names.append(name);
    for (const diagnostics::PreviewStep& step : diagnostics::previewSteps())
        names.append(kOnboardingPrefix + QString::fromLatin1(step.name));
    for (const PracticeState& state : practiceStates())
        names.append(kOnboardingPrefix + QString::fromLatin1(state.name));
    return names;
}

bool hasFixedSize(const QString& name)
{
    // Looks at the prefix alone: "onboarding-learnClick" gives true and "fields" false, but an
    // unknown name with the prefix gives true as well.
    return name.startsWith(kOnboardingPrefix);
}

// The first match wins, so a gallery named like a main page would never be reached. Keep nav alive
// as long as the surface, since pages and some galleries are built on it.
std::unique_ptr<QWidget> makeSurface(const QString& name, ui::MainNav& nav)
{
    if (const std::optional<ui::MainPage> page = ui::mainPageFromRawValue(name)) {
        // Selects the page before the view is built on the same nav.
        nav.setPage(*page);
        return std::make_unique<ui::MainView>(nav, ui::Prefs::shared());
    }
    for (const auto& [gallery, make] : galleries())
        if (gallery == name)
            return std::unique_ptr<QWidget>(make(nav));
    for (const diagnostics::PreviewStep& step : diagnostics::previewSteps())
        if (name == kOnboardingPrefix + QString::fromLatin1(step.name))
            return std::make_unique<OnboardingPage>(step.step);
    // These share the learn step and differ only in their request: "onboarding-learnClick" asks
    // for the click task with learnPressed set, "onboarding-learnDone" for the done state.
    for (const PracticeState& state : practiceStates())
        if (name == kOnboardingPrefix + QString::fromLatin1(state.name))
            return std::make_unique<OnboardingPage>(onboarding::Step::learn, state.request);
    return nullptr;
}

} // namespace quillon::test
