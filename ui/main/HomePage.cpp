/*
 * Builds the home page as one column of widgets and replaces that column whole when the history, a
 * preference or the wide/narrow choice changes. A rebuild reads the data, fills a new column,
 * moves the welcome banner and the pointer card over from the old one, and only then lets the old
 * column be deleted. Search text, scroll position and whether the checklist was showing are
 * carried across in members or locals. A new health report takes a shorter path that swaps a
 * single card. The column sits either in a scroll area or in a fixed holder, chosen once in the
 * constructor.
 */
#include "ui/main/HomePage.h"

#include "core/Clock.h"
#include "core/ScopedOverride.h"
#include "history/History.h"
#include "history/InsightStats.h"
#include "ui/components/StandardFields.h"
#include "ui/looks/Reveal.h"
#include "ui/main/HistoryDetail.h"
#include "ui/main/HistoryList.h"
#include "ui/main/HomeCards.h"
#include "ui/main/HomeWelcome.h"
#include "ui/main/HomeRules.h"
#include "ui/main/HomeSwitches.h"
#include "ui/main/StatsRow.h"
#include "ui/settings/Prefs.h"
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
constexpr int kSideSpacing = 16;
// The narrow page: under the statistics row, under the checklist, above the history.
constexpr int kStatsRowBelow = 16;
constexpr int kStartListBelow = 12;
constexpr int kHistoryAbove = 12;

// Entries without words do not count, and an empty usage list gives false.
bool talkedOnce(const std::vector<history::UsageEntry>& usage)
{
    return std::any_of(usage.begin(), usage.end(),
                       [](const history::UsageEntry& entry) { return entry.words >= 1; });
}

bool hasTerms()
{
    return !VocabularyStore::shared()->lists().terms.isEmpty();
}

// What the page's cards show: the user's own, or a new user's in the preview.
struct PageData
{
    history::UsageTotals totals;
    std::int64_t streak = 0;
    bool talked = false;
    bool hasTerms = false;
    StepMemory memory = StepMemory::persistent;
};

PageData pageData(const history::History& store, bool newUserPreview)
{
    const WallTime now = currentClock().wallTime();
    // Fields not named here keep their defaults: no streak, not talked, no terms. The transient
    // memory keeps the preview from reading or recording finished steps.
    if (newUserPreview)
        return {.totals = newUserTotals(now), .memory = StepMemory::transient};
    return {.totals = store.totals(),
            .streak = history::InsightStats::compute(store.usage(), history::InsightRange::all,
                                                     now)
                          .streak,
            .talked = talkedOnce(store.usage()),
            .hasTerms = hasTerms()};
}

// Holds the page column at its full height from the top, without scrolling: what lies below the
// page's bottom is cut off.
class FlatHost : public QWidget
{
public:
    explicit FlatHost(QWidget* parent)
        : QWidget(parent)
    {
    }
    void setContent(QWidget* content)
    {
        // The old content goes with all its children, so widgets meant to live on must already
        // have been moved to the new one.
        delete m_content;
        m_content = content;
        content->setParent(this);
        place();
        // A child given to a parent that is already on screen stays hidden until it is shown.
        content->show();
    }
    QWidget* content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    void place()
    {
        if (!m_content)
            return;
        // Content 900 high in a host 700 high keeps its 900 and loses the lowest 200; content 500
        // high is stretched to 700.
        const int ideal = m_content->hasHeightForWidth() ? m_content->heightForWidth(width())
                                                         : m_content->sizeHint().height();
        m_content->setGeometry(0, 0, width(), std::max(ideal, height()));
    }

    QPointer<QWidget> m_content;
};

// A widget kept from the last build, taken into the new column: it shows as it did in the old one.
void keepIn(QVBoxLayout& layout, QWidget& kept)
{
    // Read before the move, because a change of parent hides a widget. Asking relative to the
    // parent gives the widget's own state even while the whole page is hidden.
    const bool shown = kept.isVisibleTo(kept.parentWidget());
    layout.addWidget(&kept);
    kept.setVisible(shown);
}

} // namespace

input::HealthReport homeHealthReport()
{
    // The override is looked up at each call, so a report put in place later shows with the next
    // card built.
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
    // Exactly one of m_flat and m_scroll is set from here on; rebuild() relies on that when it
    // places the column.
    if (HomeSwitches::current().flatLayout) {
        m_flat = new FlatHost(this);
        layout->addWidget(m_flat);
    } else {
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->viewport()->setAutoFillBackground(false);
        layout->addWidget(m_scroll);
    }
    // The observers hold a guarded pointer, so a call that comes after the page is gone does
    // nothing.
    QPointer<HomePage> page = this;
    m_historyObserver = history::History::shared().addObserver([page] {
        if (page)
            page->rebuild();
    });
    connect(&Prefs::shared(), &Prefs::changed, this, [this] { rebuild(); });
    m_healthChanges = input::healthMonitor().observeReport([page] {
        if (page)
            page->refreshHealth();
    });
    // This comes last because rebuild() needs the holder made above.
    rebuild();
}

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
    // Only crossing the threshold rebuilds: going from 940 to 941 does, from 1000 to 1100 does
    // not.
    if ((width() >= kWideFrom) != m_wide)
        rebuild();
}

StartList* HomePage::startList(const std::vector<StartStep>& steps, int below, QWidget* parent)
{
    // The list must be made from the previous build's m_startShown before that flag is overwritten
    // below. Call this once per build, or the second list would take the first for the last
    // build's.
    auto* list = new StartList(
        steps, below, m_startShown ? StartList::Before::shown : StartList::Before::absent, parent);
    // An empty list or one already fading out counts as absent for the next build.
    m_startShown = !list->empty() && !list->leaving();
    return list;
}

void HomePage::rebuild()
{
    // Both the search text and the scroll position are taken while the old column still exists;
    // m_history is about to point at a new one.
    if (m_history)
        m_query = m_history->searchField()->text();
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // A hidden page is built wide whatever its width.
    m_wide = width() >= kWideFrom || !isVisible();
    history::History& store = history::History::shared();
    const bool newUser = HomeSwitches::current().newUserPreview;
    const PageData data = pageData(store, newUser);
    const history::UsageTotals& totals = data.totals;
    const std::int64_t streak = data.streak;
    const std::vector<StartStep> steps =
        startSteps(data.talked, totals, data.hasTerms, data.memory,
                   {[this] { m_nav.setPage(MainPage::pointer); },
                    [this] { m_nav.setPage(MainPage::dictionary); }});

    // The column has no parent until it is placed in its holder near the end, so it is filled off
    // screen.
    auto* column = new QWidget;
    // The padding lies inside the column, so the limit is 1100 + 2 * 56 = 1212 and the content
    // itself stays within 1100.
    column->setMaximumWidth(kMaxWidth + 2 * kPagePadding);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kPagePadding, kPageTop, kPagePadding, kPageBottom);
    layout->setSpacing(0);
    layout->addWidget(new Greeting(column));
    placeWelcome(*layout);
    m_health = makeHealthCard(column);
    layout->addWidget(m_health);
    placePointHero(*layout);
    // A new user's page lists nothing and never waits for the history.
    m_history = new HistoryColumn(
        [newUser] {
            return newUser ? std::vector<HistoryItem>{} : history::History::shared().items();
        },
        [newUser] { return newUser || history::History::shared().loaded(); },
        [this](const HistoryItem& item, bool play) { openDetail(item, play); }, column);
    auto openInsights = [this] { m_nav.setPage(MainPage::insights); };
    if (m_wide) {
        auto* columns = new QHBoxLayout;
        columns->setSpacing(kColumnsSpacing);
        // The history takes the spare width, while the side box keeps its fixed 272.
        columns->addWidget(m_history, 1, Qt::AlignTop);
        auto* side = new QVBoxLayout;
        side->setSpacing(kSideSpacing);
        auto* sideBox = new QWidget(column);
        sideBox->setFixedWidth(kSideWidth);
        sideBox->setLayout(side);
        side->addWidget(startList(steps, 0, sideBox));
        side->addWidget(new StatsCard(totals, streak, openInsights, sideBox));
        side->addStretch();
        columns->addWidget(sideBox, 0, Qt::AlignTop);
        layout->addLayout(columns);
    } else {
        layout->addWidget(new StatsRow(totals, streak, openInsights, column));
        layout->addSpacing(kStatsRowBelow);
        layout->addWidget(startList(steps, kStartListBelow, column));
        layout->addSpacing(kHistoryAbove);
        layout->addWidget(m_history);
    }
    layout->addStretch();
    // The new column knows nothing of the old search, so the text is put back as a user would
    // enter it: the button first, then the words. An empty query leaves the button alone.
    if (!m_query.isEmpty()) {
        m_history->searchButton()->click();
        m_history->searchField()->setText(m_query);
    }
    // The wrapper fills the holder, and width beyond the column's maximum falls on both sides of
    // it.
    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(column);
    // The page shows the card's canvas through the column.
    centred->setAutoFillBackground(false);
    m_column = column;
    if (m_flat) {
        static_cast<FlatHost*>(m_flat)->setContent(centred);
    } else {
        // takeWidget() hands the old column to the caller, who must delete it. On the first build
        // it returns null, which delete accepts.
        delete m_scroll->takeWidget();
        m_scroll->setWidget(centred);
        // The scroll range follows the new content only after it is laid out; set at once, the
        // value could be cut to a range that is not yet right. The scroll area as context drops
        // the call if it is destroyed first.
        QTimer::singleShot(0, m_scroll, [scroll = m_scroll, scrolled] {
            scroll->verticalScrollBar()->setValue(scrolled);
        });
    }
    m_welcome->refresh(store.usage());
}

void HomePage::placeWelcome(QVBoxLayout& layout)
{
    if (!m_welcome) {
        m_welcome = new HomeWelcome(history::History::shared().usage(), HomeWelcome::Mode::live);
        layout.addWidget(m_welcome);
        return;
    }
    // The page refreshes it once the column is in place, where it can fade.
    keepIn(layout, *m_welcome);
}

// A closed card that was never made, or has finished fading, is not added. Left in the old column,
// it is deleted there and m_hero turns null by itself; otherwise the card is made once and then
// moved from build to build.
void HomePage::placePointHero(QVBoxLayout& layout)
{
    // Closed, it stays only while its fade still shows it; the old column takes it along after.
    if (PointHero::closed() && !(m_hero && m_hero->isVisibleTo(m_hero->parentWidget())))
        return;
    if (!m_hero) {
        m_hero = new PointHero([this] { m_nav.setPage(MainPage::pointer); },
                               Reveal::Entry::comingIn);
        layout.addWidget(m_hero);
        return;
    }
    m_hero->refresh();
    keepIn(layout, *m_hero);
}

// Both rebuild() and refreshHealth() come here, and the report is read anew each time.
HealthCard* HomePage::makeHealthCard(QWidget* column)
{
    return new HealthCard(homeHealthReport(), permissionHooks().fixes,
                          [this] { m_nav.setPage(MainPage::recording); }, column);
}

void HomePage::refreshHealth()
{
    if (!m_health || !m_column)
        return;
    // The cast holds because rebuild() gives the column a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(m_column->layout());
    const int index = layout->indexOf(m_health);
    if (index < 0)
        return;
    HealthCard* fresh = makeHealthCard(m_column);
    // The new card takes the old one's index and pushes it one place down, where it is hidden and
    // takes no room until it is deleted.
    layout->insertWidget(index, fresh);
    // The old card may be running a click of its own: it goes once that is done.
    m_health->hide();
    m_health->deleteLater();
    m_health = fresh;
}

void HomePage::openDetail(const HistoryItem& item, bool play)
{
    auto* detail = new HistoryDetail(
        item, play ? HistoryDetail::Video::shown : HistoryDetail::Video::hidden, this);
    // No pointer to the detail is kept: closing it also deletes it.
    detail->setAttribute(Qt::WA_DeleteOnClose);
    detail->open();
}

} // namespace quillon::ui
