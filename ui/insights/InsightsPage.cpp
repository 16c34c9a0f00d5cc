/*
 * Builds the insights page as a header and a body inside one scroll, and swaps that whole tree
 * whenever the history or the range changes. rebuild reads the range from the settings and the
 * usage from the shared history, computes the statistics and picks the body by the page state.
 * chooseRange stores the new range first, since rebuild takes it from there, and then animates the
 * change. The range picker, the share button and the body are new after each rebuild, so a pointer
 * to one of them must not be kept across it.
 */
#include "ui/insights/InsightsPage.h"
#include "ui/components/BusyIndicator.h"

#include "core/Clock.h"
#include "history/History.h"
#include "history/InsightFormatters.h"
#include "platform/Appearance.h"
#include "platform/Defaults.h"
#include "services/L.h"
#include "ui/components/Buttons.h"
#include "ui/components/PageLayout.h"
#include "ui/insights/InsightCards.h"
#include "ui/insights/SharePanel.h"
#include "ui/looks/Palette.h"
#include "ui/main/MainPage.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr int kSpinnerPadding = 60;
constexpr int kSpinnerSide = 16;
// The share button while sharing is not ready.
constexpr double kShareDisabledOpacity = 0.4;

QString storedRangeRaw()
{
    // Week is the default while nothing is stored. rebuild also takes a stored value other than
    // "all" as the week.
    return platform::settings()->string(InsightsPage::kRangeKey).value_or(QStringLiteral("week"));
}

// A small busy indicator, centred, with room around it.
QWidget* spinner()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("insights.loading"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(kSpinnerPadding, kSpinnerPadding, kSpinnerPadding, kSpinnerPadding);
    layout->addWidget(busyIndicator(QSize(kSpinnerSide * 4, kSpinnerSide / 2)), 0, Qt::AlignCenter);
    return box;
}

// A row whose members take the height of the tallest.
QWidget* row(std::initializer_list<QWidget*> members, Qt::Alignment alignment)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(InsightsPage::kSpacing);
    // The equal stretch of 1 shares the width among the members. An empty alignment, as cards
    // passes it, lets them fill the row's height.
    for (QWidget* member : members)
        layout->addWidget(member, 1, alignment);
    return box;
}

} // namespace

InsightsPage::InsightsPage(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("page.insights"));
    setAccessibleName(title(MainPage::insights));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The callback holds a guarded pointer, which turns null with the page, so a call that comes
    // late does nothing.
    QPointer<InsightsPage> page = this;
    m_historyObserver = history::History::shared().addObserver([page] {
        if (page)
            page->rebuild();
    });
    rebuild();
}

InsightsPage::~InsightsPage()
{
    history::History::shared().removeObserver(m_historyObserver);
}

void InsightsPage::showEvent(QShowEvent* event)
{
    // Runs at every show, not just the first. Nothing is rebuilt here; that is left to the
    // observer set in the constructor.
    history::History::shared().reload();
    QWidget::showEvent(event);
}

void InsightsPage::chooseRange(const QString& raw)
{
    // Read before the setting is overwritten: the slide and the comparison below both need the old
    // value.
    const QString before = storedRangeRaw();
    // The picture has to be taken before rebuild replaces m_body. It stays null without a body or
    // with reduced motion, and then there is no fade.
    const QPixmap last = m_body && !platform::appearance().reduceMotion() ? m_body->grab() : QPixmap();
    platform::settings()->setString(kRangeKey, raw);
    rebuild();
    // m_range is already the new picker made by rebuild, which starts on the new choice, so it is
    // told where to slide from.
    m_range->slideFrom(before);
    if (!last.isNull() && before != raw)
        crossFadeFrom(last);
}

// Must run after rebuild, so that m_body is the new body. The label is a child of that body but
// not in its layout: it covers the cards without moving them, and is deleted with the body if
// another rebuild comes during the fade.
void InsightsPage::crossFadeFrom(const QPixmap& last)
{
    // The last range's picture over the new cards, fading away: the one turns into the other.
    auto* picture = new QLabel(m_body);
    picture->setPixmap(last);
    // Lets clicks reach the new cards while the picture is still over them.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    // On a scaled screen the picture holds device pixels: 1600 of them at a ratio of 2 must cover
    // 800 units.
    picture->setGeometry(QRect(QPoint(0, 0), last.deviceIndependentSize().toSize()));
    auto* fade = new QGraphicsOpacityEffect(picture);
    picture->setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", picture);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(int(kCrossFade.count()));
    animation->setEasingCurve(QEasingCurve::OutQuad);
    // The effect and the animation are children of the label, so deleting it removes all three,
    // and the guarded m_fading turns null.
    connect(animation, &QPropertyAnimation::finished, picture, &QObject::deleteLater);
    picture->show();
    picture->raise();
    animation->start();
    m_fading = picture;
}

void InsightsPage::openShare()
{
    // Allows one sheet at a time. WA_DeleteOnClose deletes a closed sheet, which clears the
    // guarded m_sheet and lets the next one open. The button's state is tested here too, because
    // this method is public and can be called without a click.
    if (m_sheet || !m_share || !m_share->isEnabled())
        return;
    auto* sheet = new QDialog(this, Qt::Sheet);
    sheet->setObjectName(QStringLiteral("insights.shareSheet"));
    sheet->setWindowTitle(L(QStringLiteral("ins.share.title")));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    followOwnerAppearance(*sheet);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<QDialog> closing = sheet;
    layout->addWidget(new SharePanel(
        m_stats,
        [closing] {
            if (closing)
                closing->close();
        },
        kShareDisplay, sheet));
    m_sheet = sheet;
    sheet->show();
}

QWidget* InsightsPage::cards(const history::InsightStats& stats)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("insights.cards"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    if (insights::hasTalk(stats))
        layout->addWidget(new SpeedCard(stats));
    auto* tiles = row(
        {new InsightTile(history::formatCount(stats.words),
                         L(countKey(QStringLiteral("main.stat.wordsOne"),
                                    QStringLiteral("main.stat.words"), stats.words))),
         new InsightTile(history::formatCount(stats.recordings),
                         L(countKey(QStringLiteral("main.stat.recordingsOne"),
                                    QStringLiteral("main.stat.recordings"), stats.recordings))),
         new InsightTile(history::formatDuration(stats.talkSeconds),
                         L(QStringLiteral("ins.total.talk")))},
        {});
    tiles->setObjectName(QStringLiteral("insights.tiles"));
    layout->addWidget(tiles);
    layout->addWidget(new CalendarCard(stats));
    // Without a cleaned result there is no clean-up card, and the pointing card takes the full
    // width.
    if (stats.cleaned >= 1)
        layout->addWidget(row({new PointCard(stats), new CleanupCard(stats)}, {}));
    else
        layout->addWidget(new PointCard(stats));
    layout->addWidget(new AppsCard(stats));
    return box;
}

void InsightsPage::rebuild()
{
    const QString raw = storedRangeRaw();
    const history::InsightRange range =
        raw == QStringLiteral("all") ? history::InsightRange::all : history::InsightRange::week;
    const history::History& store = history::History::shared();
    // Kept in a member, so the share sheet opens with the same figures the cards were built from.
    m_stats = history::InsightStats::compute(store.usage(), range, currentClock().wallTime());
    const bool ready = insights::sharingReady(store.loaded(), m_stats);
    m_content = insights::pageContent(store.loaded(), store.usage().empty(), m_stats);

    auto* header = new QWidget;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(kHeaderSpacing);
    m_range = new RangePicker(
        raw, [this](const QString& chosen) { chooseRange(chosen); }, header);
    headerLayout->addWidget(m_range, 0, Qt::AlignVCenter);
    auto* share = new InkButton(L(QStringLiteral("ins.share")), InkButton::Size::small, header);
    share->setObjectName(QStringLiteral("insights.share"));
    share->setLabelIcon(LabelIcon{.icon = Icon::share, .size = 14, .weight = 1.5, .spacing = 7});
    share->setAccessibleName(L(QStringLiteral("ins.share")));
    share->setDisabledOpacity(kShareDisabledOpacity);
    share->setEnabled(ready);
    share->setToolTip(
        L(ready ? QStringLiteral("ins.share.title") : QStringLiteral("ins.share.notReady")));
    connect(share, &QAbstractButton::clicked, this, [this] { openShare(); });
    headerLayout->addWidget(share, 0, Qt::AlignVCenter);
    m_share = share;

    QWidget* body = nullptr;
    switch (m_content) {
    case insights::PageContent::loading:
        body = spinner();
        break;
    case insights::PageContent::empty:
        body = new InsightsEmpty(L(QStringLiteral("ins.empty")), std::nullopt, {});
        break;
    case insights::PageContent::emptyWeek:
        // There is usage, but none of it falls in the range, so the way out offered is to switch
        // to the whole history.
        body =
            new InsightsEmpty(L(QStringLiteral("ins.emptyWeek")), L(QStringLiteral("ins.showAll")),
                              [this] { chooseRange(QStringLiteral("all")); });
        break;
    case insights::PageContent::cards:
        body = cards(m_stats);
        break;
    }
    m_body = body;
    auto* scroll =
        new PageScroll(L(QStringLiteral("main.page.insights")), L(QStringLiteral("ins.sub")),
                       PageScroll::kInsightsMaxWidth, header, body, this);
    if (m_scroll) {
        // The old widget's layout item is handed back, the caller's to delete.
        delete m_layout->replaceWidget(m_scroll, scroll);
        // Deleted later, not at once: rebuild may be running inside a callback of the old picker
        // or of the "show all" button, and both live in this tree. Hiding it keeps it off the
        // screen until then.
        m_scroll->deleteLater();
        m_scroll->hide();
    } else {
        m_layout->addWidget(scroll);
    }
    m_scroll = scroll;
}

} // namespace quillon::ui
