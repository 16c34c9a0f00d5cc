/*
 * Shows the home page by building its whole content anew whenever the history or the settings
 * change, or the width crosses the limit between one and two columns. rebuild() reads the stores,
 * assembles a fresh widget tree and swaps it into the scroll area, which itself stays. Because the
 * old widgets go, the search text and scroll position are carried across by hand. Navigation from
 * the cards goes through m_nav, and a recording opens in its own dialog.
 */
#include "ui/HomePage.h"

#include "core/Clock.h"
#include "core/ScopedOverride.h"
#include "history/History.h"
#include "history/InsightStats.h"
#include "ui/HistoryDetail.h"
#include "ui/HistoryList.h"
#include "ui/HomeCards.h"
#include "ui/HomeRules.h"
#include "ui/Prefs.h"
#include "ui/StandardFields.h"
#include "vocabulary/VocabularyStore.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr int kPagePadding = 56;
constexpr int kPageTop = 30 + 22;
constexpr int kPageBottom = 44;
constexpr int kColumnsSpacing = 28;

// An entry with zero words does not count as having talked.
bool talkedOnce(const std::vector<history::UsageEntry>& usage)
{
    return std::any_of(usage.begin(), usage.end(),
                       [](const history::UsageEntry& entry) { return entry.words >= 1; });
}

bool hasTerms()
{
    return !VocabularyStore::shared()->lists().terms.isEmpty();
}

} // namespace

// An active override replaces the live monitor's report, so the health card can be shown in a
// chosen state.
input::HealthReport homeHealthReport()
{
    if (input::HealthReport* report = ScopedOverride<input::HealthReport>::active())
        return *report;
    return input::healthMonitor().report();
}

HomePage::HomePage(MainNav& nav, QWidget* parent)
    : QWidget(parent)
    , m_nav(nav)
{
    setObjectName(QStringLiteral("page.home"));
    setAccessibleName(title(MainPage::home));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    // The observer is held by the shared history and not by this page, so it checks that the page
    // still exists before using it.
    QPointer<HomePage> page = this;
    m_historyObserver = history::History::shared().addObserver([page] {
        if (page)
            page->rebuild();
    });
    connect(&Prefs::shared(), &Prefs::changed, this, [this] { rebuild(); });
    rebuild();
}

// The history is shared and outlives the page, so the registration has to be taken back here.
HomePage::~HomePage()
{
    history::History::shared().removeObserver(m_historyObserver);
}

void HomePage::showEvent(QShowEvent* event)
{
    history::History::shared().reload();
    QWidget::showEvent(event);
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizing within one layout leaves the widgets alone; a rebuild happens only when the width
    // calls for the other layout.
    if ((width() >= kWideFrom) != m_wide)
        rebuild();
}

void HomePage::rebuild()
{
    // The old column is still alive at this point, so its search field can be read. This must come
    // before m_history is assigned again below.
    if (m_history)
        m_query = m_history->searchField()->text();
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // A page that is not visible is laid out wide whatever its current width.
    m_wide = width() >= kWideFrom || !isVisible();
    history::History& store = history::History::shared();
    const history::UsageTotals totals = store.totals();
    const WallTime now = currentClock().wallTime();
    // The streak is computed over the whole usage history, not over a recent range.
    const std::int64_t streak =
        history::InsightStats::compute(store.usage(), history::InsightRange::all, now).streak;
    const std::vector<StartStep> steps =
        startSteps(talkedOnce(store.usage()), totals, hasTerms(), StepMemory::persistent,
                   {[this] { m_nav.setPage(MainPage::pointer); },
                    [this] { m_nav.setPage(MainPage::dictionary); }});

    auto* column = new QWidget;
    // The limit includes the side padding, so the content itself can reach kMaxWidth: the column
    // may be 2 * 56 = 112 wider than that.
    column->setMaximumWidth(kMaxWidth + 2 * kPagePadding);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kPagePadding, kPageTop, kPagePadding, kPageBottom);
    layout->setSpacing(0);
    layout->addWidget(new Greeting(column));
    layout->addWidget(new HomeWelcome(store.usage(), HomeWelcome::Mode::live, column));
    layout->addWidget(new HealthCard(
        homeHealthReport(), permissionHooks().fixes, [this] { m_nav.setPage(MainPage::recording); },
        column));
    if (!PointHero::closed())
        layout->addWidget(new PointHero([this] { m_nav.setPage(MainPage::pointer); }, column));
    // The first two callbacks ask the store each time they are called, so the column does not
    // depend on a list captured during this rebuild.
    m_history = new HistoryColumn(
        [] { return history::History::shared().items(); },
        [] { return history::History::shared().loaded(); },
        [this](const HistoryItem& item, bool play) { openDetail(item, play); }, column);
    auto openInsights = [this] { m_nav.setPage(MainPage::insights); };
    if (m_wide) {
        auto* columns = new QHBoxLayout;
        columns->setSpacing(kColumnsSpacing);
        // The history takes all the width that the fixed side box leaves.
        columns->addWidget(m_history, 1, Qt::AlignTop);
        auto* side = new QVBoxLayout;
        side->setSpacing(16);
        auto* sideBox = new QWidget(column);
        sideBox->setFixedWidth(kSideWidth);
        sideBox->setLayout(side);
        side->addWidget(new StartList(steps, sideBox));
        side->addWidget(new StatsCard(totals, streak, openInsights, sideBox));
        side->addStretch();
        columns->addWidget(sideBox, 0, Qt::AlignTop);
        layout->addLayout(columns);
    } else {
        layout->addWidget(new StatsCard(totals, streak, openInsights, column));
        layout->addSpacing(16);
        layout->addWidget(new StartList(steps, column));
        layout->addSpacing(12);
        layout->addWidget(m_history);
    }
    layout->addStretch();
    // Reopens the search through its button before putting the text back, as the new column starts
    // without the old one's state. An empty query leaves it untouched.
    if (!m_query.isEmpty()) {
        m_history->searchButton()->click();
        m_history->searchField()->setText(m_query);
    }
    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(column);
    // takeWidget() hands ownership back, so the old tree is deleted here, along with the previous
    // history column. On the first build it returns null, and deleting that does nothing.
    delete m_scroll->takeWidget();
    // setWidget() switches background filling on for its widget, so the call that switches it off
    // has to come afterwards.
    m_scroll->setWidget(centred);
    // The scroll area fills what it is given: the page shows the card's canvas through it.
    centred->setAutoFillBackground(false);
    m_column = column;
    // The scroll bar gets its new range only once the new content is laid out. Set right now, a
    // position of 400 against a maximum still at 0 would be clamped to 0. Using m_scroll as the
    // context drops the call if the scroll area is destroyed first.
    QTimer::singleShot(0, m_scroll, [scroll = m_scroll, scrolled] {
        scroll->verticalScrollBar()->setValue(scrolled);
    });
}

void HomePage::openDetail(const HistoryItem& item, bool play)
{
    auto* detail = new HistoryDetail(
        item, play ? HistoryDetail::Video::shown : HistoryDetail::Video::hidden, this);
    // open() returns at once, so the dialog has to delete itself when closed; otherwise each one
    // would stay until the page is destroyed.
    detail->setAttribute(Qt::WA_DeleteOnClose);
    detail->open();
}

} // namespace quillon::ui
