/*
 * Builds the main window's content and swaps parts of it as the navigation changes. MainView and
 * SettingsContainer both listen to the same page signal: the view replaces the card's content when
 * the page's identity changes, and the container replaces its tabs and page when the new page is a
 * settings tab. A change of interface language goes through MainView alone, which makes a new
 * sidebar and new content. The width mode flows down from MainView's resize event to the sidebar
 * and the container. Old widgets are retired rather than deleted on the spot, since the click that
 * led to the change may still be running in them.
 */
#include "ui/main/MainView.h"

#include "account/Account.h"
#include "input/HealthMonitor.h"
#include "input/ShortcutCapture.h"
#include "services/L.h"
#include "services/UILanguage.h"
#include "support/Updater.h"
#include "ui/components/KeptFocus.h"
#include "ui/components/PageLayout.h"
#include "ui/components/WidgetRetirement.h"
#include "ui/dictionary/DictionaryPage.h"
#include "ui/feedback/FeedbackWindow.h"
#include "ui/insights/InsightsPage.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Motion.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/AccountBar.h"
#include "ui/main/HealthIssues.h"
#include "ui/main/HomePage.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Sidebar.h"
#include "ui/main/StylePage.h"
#include "ui/settings/AboutPage.h"
#include "ui/settings/AccountPage.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/MicrophonePicker.h"
#include "ui/settings/PermissionsPage.h"
#include "ui/settings/PointerPage.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/PrivacyPage.h"
#include "ui/settings/RecordingPage.h"
#include "ui/settings/TranscriptionPage.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr double kCardBorder = 0.5;
// Every settings tab shares this identity, which is how showContent() tells a move between tabs
// from a change of page.
const QString kSettingsIdentity = QStringLiteral("settings");

// A new page rises into the card as it fades in; a new settings tab's page only fades in. The
// page that leaves is gone at once.
constexpr Reveal::Motion kContentMotion{.in = motion::kPage, .drop = 6};
constexpr Reveal::Motion kSettingsPageMotion{.in = motion::kPage};

// A page whose own work is not built yet: its title, so the window still leads somewhere.
QWidget* titledPage(MainPage page, QWidget* parent)
{
    auto* scroll = new PageScroll(title(page), std::nullopt, PageScroll::kSettingsMaxWidth, nullptr,
                                  new QWidget, parent);
    scroll->setObjectName(QStringLiteral("page.") + rawValue(page));
    return scroll;
}

QWidget* makeMainPage(MainPage page, MainNav& nav, QWidget* parent)
{
    // The default also takes the account page while its feature is off: it is then no settings
    // tab, so it comes here and gets the home page.
    switch (page) {
    case MainPage::insights:
        return new InsightsPage(parent);
    case MainPage::style:
        return new StylePage(nav, Prefs::shared(), parent);
    case MainPage::dictionary:
        return new DictionaryPage(Prefs::shared(), parent);
    default:
        return new HomePage(nav, parent);
    }
}

// The card of the page, with the account's bar over its top trailing corner.
class PageCard : public QWidget
{
public:
    static constexpr int kBarTop = 7;
    static constexpr int kBarTrailing = 11;

    // The bar is a plain child outside the card's layout, so it floats over the content and has to
    // be placed by hand.
    PageCard(MainNav& nav, QWidget* parent)
        : QWidget(parent)
        , m_bar(new TopBar(nav, account::Account::shared(), this))
    {
    }
    // Keeps the bar over a content that was just put in.
    void raiseBar()
    {
        // A child added later is stacked above its older siblings, so each new content would cover
        // the bar until it is raised again. Placing it here also moves it to the other corner
        // after a change of layout direction.
        placeBar();
        m_bar->raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        paintCard(*this, MainView::kCardRadius, palette::kCanvas.in(*this),
                  palette::kSidebarSelection.in(*this), kCardBorder);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        placeBar();
        QWidget::resizeEvent(event);
    }

private:
    void placeBar()
    {
        // The size comes first because the left-to-right position depends on it: in a card 800
        // wide, a bar of 120 goes to x = 800 - 11 - 120 = 669. Right to left it starts at 11
        // whatever its width.
        m_bar->adjustSize();
        const int x = layoutDirection() == Qt::RightToLeft
                          ? kBarTrailing
                          : width() - kBarTrailing - m_bar->width();
        m_bar->move(x, kBarTop);
    }

    TopBar* m_bar;
};

} // namespace

// Makes a new page at every call and leaves it to the parent; nothing is cached, so a tab shown
// again starts fresh.
QWidget* makeSettingsPage(MainPage page, MainNav& nav, QWidget* parent)
{
    if (page == MainPage::account)
        return new AccountPage(nav, account::Account::shared(), parent);
    if (page == MainPage::general)
        return new GeneralPage(Prefs::shared(), parent);
    if (page == MainPage::privacy)
        return new PrivacyPage(Prefs::shared(), parent);
    if (page == MainPage::recording)
        return new RecordingPage(Prefs::shared(),
                                 {input::shortcutCapture(), input::healthMonitor(),
                                  sharedMicDevices(), platform::workspace(),
                                  permissionHooks().fixes.accessibility},
                                 parent);
    if (page == MainPage::transcription)
        return new TranscriptionPage(nav, Prefs::shared(), parent);
    if (page == MainPage::pointer)
        return new PointerPage(Prefs::shared(), input::healthMonitor(), input::shortcuts(),
                               permissionHooks(), parent);
    if (page == MainPage::permissions)
        return new PermissionsPage(Prefs::shared(), input::healthMonitor(), permissionHooks(),
                                   parent);
    if (page == MainPage::about)
        return new AboutPage(
            support::Updater::shared(), [] { FeedbackWindow::shared().show(); }, parent);
    // A page that is no settings tab, such as home, gets the general title here instead of its
    // own.
    return titledPage(isSettingsTab(page) ? page : MainPage::general, parent);
}

// The selection is fixed for the life of the tab: a change of page makes new tabs. The title is
// kept as the button's text even when only the icon shows, since setNavWidth() takes the tooltip
// from it.
SettingsTab::SettingsTab(Icon icon, const QString& title, bool selected, QWidget* parent)
    : PaintedButton(parent)
    , m_icon(icon)
    , m_selected(selected)
{
    setText(title);
    setAccessibleName(title);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setClickKeys(ClickKeys::spaceAndReturn);
}

void SettingsTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintNavButton(*this, painter,
                   {.radius = kRadius,
                    .padding = kPadding,
                    .iconSize = kIconSize,
                    .iconFrame = kIconSize,
                    .iconWeight = kIconWeight,
                    .spacing = kSpacing,
                    .titleSize = kTitleSize,
                    .shrinkTo = kTitleShrink},
                   m_icon, text(), m_selected, hoverAmount());
}

// The container is made after the page was set, so it must show the first page itself; the signal
// serves the later changes. The column and both layouts have to exist before setNavWidth() and
// showPage() use them.
SettingsContainer::SettingsContainer(MainNav& nav, NavWidth width, QWidget* parent)
    : QWidget(parent)
    , m_nav(nav)
    , m_navWidth(width)
    , m_column(new QWidget(this))
{
    setObjectName(QStringLiteral("settings"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_tabs = new QVBoxLayout(m_column);
    m_tabs->setSpacing(kTabSpacing);
    m_row->addWidget(m_column);
    connect(&m_nav, &MainNav::pageChanged, this, [this] { showPage(); });
    setNavWidth(width);
    showPage();
}

// Sets the column's width and brings the items now in it into line, so it must run again whenever
// the tabs are remade.
void SettingsContainer::setNavWidth(NavWidth width)
{
    m_navWidth = width;
    const bool compact = width == NavWidth::compact;
    // Centres the icon-only tab in the narrow column: (52 - 40) / 2 = 6 on either side. At full
    // width the inset of 12 leaves the tabs 216 - 24 = 192.
    const int inset =
        compact ? (kCompactColumnWidth - SettingsTab::kCompactWidth) / 2 : kColumnInset;
    m_column->setFixedWidth(compact ? kCompactColumnWidth : kColumnWidth);
    m_tabs->setContentsMargins(inset, kColumnTop, inset, 0);
    for (int i = 0; i < m_tabs->count(); ++i) {
        // Null for the spacing and the stretch, which are layout items without a widget; both
        // branches pass over them.
        QWidget* shown = m_tabs->itemAt(i)->widget();
        if (auto* tab = dynamic_cast<SettingsTab*>(shown))
            tab->setToolTip(compact ? tab->text() : QString());
        else if (shown)
            shown->setVisible(!compact); // the heading
    }
    update();
}

// Remakes the tabs as well as the page, since a tab's selection and title are set when it is made.
// It doesn't compare pages, so a click on the selected tab also gives a fresh page.
void SettingsContainer::showPage()
{
    if (!isSettingsTab(m_nav.page()))
        return; // the card replaces the container
    // Made before the old widgets go, while the focus can still be in one of them; it is restored
    // only once their successors are in the layout.
    const KeptFocus focus(*this);
    // A tab's click leads here: the tabs and the page go once the click has been handled.
    retireLayoutItems(*m_tabs);
    auto* heading =
        new PaletteText(L(QStringLiteral("main.sidebar.settings")),
                        {.size = 12, .weight = QFont::DemiBold, .colour = palette::kInkTertiary});
    setDirectedMargins(*heading, {.leading = 10});
    m_tabs->addWidget(heading);
    m_tabs->addSpacing(8);
    for (MainPage tab : settingsTabs()) {
        auto* button = new SettingsTab(icon(tab), title(tab), tab == m_nav.page());
        connect(button, &QAbstractButton::clicked, this, [this, tab] { m_nav.setPage(tab); });
        m_tabs->addWidget(button);
    }
    m_tabs->addStretch();
    // The new tabs and heading know nothing of the width mode yet: this sets the tooltips and
    // hides the heading when compact.
    setNavWidth(m_navWidth);
    // Read before m_page is overwritten. The first page gets no motion of its own, because it
    // arrives inside the container, whose entry MainView handles.
    const bool replacing = m_page != nullptr;
    retireWidget(m_page);
    m_page = makeSettingsPage(m_nav.page(), m_nav, this);
    setPageInset(*m_page, kSettingsPageInset);
    m_row->addWidget(m_page, 1);
    focus.restoreLater();
    if (replacing)
        m_pageReveal = Reveal::enter(*m_page, kSettingsPageMotion, Reveal::Entry::fromNow);
}

void SettingsContainer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The line between the tabs' column and the page, on the column's side in either direction.
    const QRect line(m_column->width() - 1, 0, 1, height());
    painter.fillRect(QStyle::visualRect(layoutDirection(), rect(), line), palette::kLine.in(*this));
}

// m_language starts as the current language, so the rebuild() below only sets the layout direction
// and returns; showContent() then makes the first content. The card and its layout must be there
// by then.
MainView::MainView(MainNav& nav, Prefs& prefs, QWidget* parent)
    : QWidget(parent)
    , m_nav(nav)
    , m_language(currentUILanguage())
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_sidebar = new Sidebar(m_nav, this);
    m_row->addWidget(m_sidebar);
    m_card = new PageCard(m_nav, this);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    auto* cardHolder = new QVBoxLayout;
    // No leading margin: the card meets the sidebar directly, and the inset on the other sides
    // leaves room for the shadow.
    setDirectedMargins(*cardHolder, *this,
                       {.top = kCardInset, .trailing = kCardInset, .bottom = kCardInset});
    cardHolder->addWidget(m_card);
    m_row->addLayout(cardHolder, 1);
    connect(&m_nav, &MainNav::pageChanged, this, [this] { showContent(); });
    connect(&prefs, &Prefs::changed, this, [this] { rebuild(); });
    rebuild();
    showContent();
}

// Runs at every page signal but replaces the content only for a new identity. General to privacy
// is "settings" both times and returns, leaving the change to the container; home to general goes
// from "home" to "settings" and makes a container.
void MainView::showContent()
{
    const MainPage page = m_nav.page();
    const QString identity = isSettingsTab(page) ? kSettingsIdentity : rawValue(page);
    if (identity == m_contentIdentity)
        return;
    // The first content, or one rebuilt in a new language, is no change of page: it is there
    // at once.
    const bool pageChange = m_contentIdentity.has_value();
    m_contentIdentity = identity;
    retireWidget(m_content);
    // The container takes the width mode at birth, because resizeEvent() passes on only later
    // changes of it.
    m_content = isSettingsTab(page) ? new SettingsContainer(m_nav, m_navWidth, m_card)
                                    : makeMainPage(page, m_nav, m_card);
    m_card->layout()->addWidget(m_content);
    static_cast<PageCard*>(m_card)->raiseBar();
    if (pageChange)
        m_contentReveal = Reveal::enter(*m_content, kContentMotion, Reveal::Entry::fromNow);
}

// Called for every changed preference, so the comparison of languages keeps an unrelated setting
// from throwing away the page and its state.
void MainView::rebuild()
{
    // Right-to-left for Arabic and Hebrew; every text is looked up again in the new language.
    const QString language = currentUILanguage();
    setLayoutDirection(layoutDirectionOf(language));
    if (language == m_language)
        return;
    m_language = language;
    const KeptFocus focus(*this);
    retireWidget(m_sidebar);
    m_sidebar = new Sidebar(m_nav, this);
    // A new sidebar must be told the mode, as the next resize may not change it. Index 0 below
    // puts it back before the card.
    m_sidebar->setNavWidth(m_navWidth);
    m_row->insertWidget(0, m_sidebar);
    // Without the reset, showContent() would find the same identity and keep the content in the
    // old language. An empty identity also means no motion.
    m_contentIdentity.reset();
    showContent();
    focus.restoreLater();
}

// The mode changes only when the width crosses the limit; a view exactly kMinimumWidth wide is
// still full. Pages other than the settings container aren't told, since they have no tabs to
// narrow.
void MainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const NavWidth width =
        event->size().width() < MainWindow::kMinimumWidth ? NavWidth::compact : NavWidth::full;
    if (width == m_navWidth)
        return;
    m_navWidth = width;
    m_sidebar->setNavWidth(m_navWidth);
    if (auto* settings = dynamic_cast<SettingsContainer*>(m_content))
        settings->setNavWidth(m_navWidth);
}

void MainView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette::kSidebar.in(*this));
    // Painted here because a widget can't draw outside its own rectangle: the shadow falls on the
    // view around the card.
    paintShadow(painter, QRectF(m_card->geometry()), kCardRadius, kCardShadow);
}

} // namespace quillon::ui
