/*
 * Builds the navigation column and keeps its highlight in step with the page held by the shared
 * MainNav. A click only tells MainNav which page to show; the highlight comes back through its
 * pageChanged signal and showSelection, so a page set elsewhere lights the right button too. The
 * page buttons sit with the logo in a scroll area that may shrink to nothing, while the notes,
 * settings button and links below it stay outside the scrolling. setNavWidth rearranges these same
 * widgets between the full and compact forms and never rebuilds them.
 */
#include "ui/main/Sidebar.h"

#include "services/L.h"
#include "ui/components/ChoiceControls.h"
#include "ui/components/PageLayout.h"
#include "ui/components/ScreenFit.h"
#include "ui/feedback/FeedbackWindow.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"
#include "ui/looks/SeeThroughScroll.h"
#include "ui/main/TestBuildKeysTag.h"
#include "ui/updates/UpdateViews.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

const QUrl kCommunityAddress(QStringLiteral("https://quillon.app/community"));
const QUrl kHelpAddress(QStringLiteral("https://quillon.app"));

constexpr double kLogoSpacingRatio = 0.37;
constexpr double kLogoKerning = -0.4;
// With 6, the first link's glyph starts (38 − 19) / 2 + 6 = 15.5 into the column, which equals a
// page button's padding of 14 plus half the 3 left over between its icon and icon frame.
constexpr int kLinksInset = 6;
constexpr int kLogoInset = 14;
// Under the page buttons: the focus ring's gap and width.
constexpr int kRingRoom = 4;

// Returns the whole row and also hands out the name label, because setNavWidth hides the name
// while the mark stays. The gap between them follows the name's size: 21 × 0.37 = 7.77, rounded to
// 8.
QWidget* logo(QWidget* parent, PaletteText*& name)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    setDirectedMargins(*layout, *row, {.leading = kLogoInset});
    layout->setSpacing(qRound(Sidebar::kLogoSize * kLogoSpacingRatio));
    // The logo's line is in the ink of the name beside it.
    auto* mark = new BrandMark(Sidebar::kLogoHeight, row, palette::kInk);
    // A hidden widget takes no room in a layout, so without a mark the name starts at the row's
    // inset.
    if (mark->empty())
        mark->hide();
    layout->addWidget(mark);
    // The product's name is shown as written, in every language.
    name = new PaletteText(QStringLiteral("Quillon"),
                           {.size = Sidebar::kLogoSize,
                            .weight = QFont::DemiBold,
                            .letterSpacing = kLogoKerning,
                            .colour = palette::kInk},
                           row);
    layout->addWidget(name);
    layout->addStretch();
    return row;
}

// Room that gives way, from `designed` down to `least`, when the column is short.
void addYieldingSpace(QBoxLayout& layout, int designed, int least)
{
    // The fixed part can never be squeezed; the spacer after it may shrink to zero. Above the
    // logo, 48 down to 16 means 16 fixed and 32 that can give way.
    layout.addSpacing(least);
    layout.addSpacerItem(
        new QSpacerItem(0, designed - least, QSizePolicy::Minimum, QSizePolicy::Preferred));
}

// Over an edge of the page list where more of it lies beyond: the column's colour, fading in
// toward the edge, so that a button cut there reads as going on.
class EdgeFade : public QWidget
{
public:
    static constexpr int kHeight = 20;

    // The fade is a child of the viewport in no layout, so place must position it. Mouse events
    // pass through it to the buttons underneath.
    EdgeFade(Qt::Edge edge, QWidget* viewport)
        : QWidget(viewport)
        , m_edge(edge)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    // Over the buttons' column only: beside it the page card's shadow falls on the sidebar.
    void place(bool shown)
    {
        const QWidget* viewport = parentWidget();
        const int top = m_edge == Qt::TopEdge ? 0 : viewport->height() - kHeight;
        setGeometry(Sidebar::kInset, top, viewport->width() - 2 * Sidebar::kInset, kHeight);
        setVisible(shown);
        // The scrolled widget is put into the viewport after the fades are made and would
        // otherwise cover them.
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor solid = palette::kSidebar.in(*this);
        // The same colour at zero alpha, so only the opacity changes along the fade; the solid end
        // lies at the edge where the content is cut.
        QColor clear = solid;
        clear.setAlpha(0);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, m_edge == Qt::TopEdge ? solid : clear);
        gradient.setColorAt(1, m_edge == Qt::TopEdge ? clear : solid);
        QPainter(this).fillRect(rect(), gradient);
    }

private:
    Qt::Edge m_edge;
};

// As tall as its content where there is room, and never taller; shorter, it scrolls it, by the
// wheel and to the control that takes the keyboard focus. It shows no bar, which would not fit
// beside the column's icons, but fades its content out at an edge it can scroll towards.
class PagesScroll : public QScrollArea
{
public:
    explicit PagesScroll(QWidget* parent)
        : QScrollArea(parent)
        , m_above(new EdgeFade(Qt::TopEdge, viewport()))
        , m_below(new EdgeFade(Qt::BottomEdge, viewport()))
    {
        setFrameShape(QFrame::NoFrame);
        // The area itself is no stop for the Tab key; focus goes to the buttons inside.
        setFocusPolicy(Qt::NoFocus);
        // The content is resized with the viewport, but not below its minimum. This is what lets
        // the yielding spaces round the logo close up first, and scrolling begin only after that.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Maximum makes the size hint a ceiling, so spare height goes to the stretch below the
        // area instead of into it.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        const QScrollBar* bar = verticalScrollBar();
        // The range changes when the content or the viewport changes size, the value when the user
        // scrolls; either can change which edges hide something.
        connect(bar, &QScrollBar::rangeChanged, this, [this] { placeFades(); });
        connect(bar, &QScrollBar::valueChanged, this, [this] { placeFades(); });
    }
    // QScrollArea's own hint is capped at a multiple of the font height, which could make the list
    // scroll although the window has room for it.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The fades are placed again even if the scroll range stayed the same, because the lower
        // one is positioned from the viewport's height and both take its width.
        QScrollArea::resizeEvent(event);
        placeFades();
    }

private:
    // With a range of 0 to 50, value 0 shows only the lower fade, 20 shows both and 50 only the
    // upper. When everything fits, minimum and maximum are equal and neither shows.
    void placeFades()
    {
        const QScrollBar* bar = verticalScrollBar();
        m_above->place(bar->value() > bar->minimum());
        m_below->place(bar->value() < bar->maximum());
    }

    EdgeFade* m_above;
    EdgeFade* m_below;
};

// The button is also the connection's context, so the action is dropped together with it.
SideIcon* sideIcon(Icon icon, const QString& help, std::function<void()> action, QWidget* parent)
{
    auto* button = new SideIcon(icon, help, parent);
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
    return button;
}

SideIcon* link(Icon icon, const QString& help, const QUrl& address, QWidget* parent)
{
    return sideIcon(icon, help, [address] { QDesktopServices::openUrl(address); }, parent);
}

} // namespace

SideIcon::SideIcon(Icon icon, const QString& help, QWidget* parent)
    : PaintedButton(parent)
    , m_icon(icon)
{
    setFixedSize(kWidth, kHeight);
    setToolTip(help);
    // The button paints no text, so the help string is all a screen reader has to announce.
    setAccessibleName(help);
    setPressedScale(PressScale::kPressedScale);
}

void SideIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    applyPressScale(painter);
    QColor fill = palette::kFill.in(*this);
    // This replaces the palette colour's own alpha: the fill is invisible at a hover amount of 0
    // and 70% opaque at 1.
    fill.setAlphaF(float(kHoverFill * hoverAmount()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    QRectF icon(0, 0, kIconSize, kIconSize);
    icon.moveCenter(QRectF(rect()).center());
    drawIcon(painter, m_icon, icon, palette::kInk.in(*this), {.weight = kIconWeight},
             appearanceOf(*this));
}

SideButton::SideButton(Icon icon, const QString& title, QWidget* parent)
    : PaintedButton(parent)
    , m_icon(icon)
{
    setPressedScale(PressScale::kPressedScale);
    // The text is painted by paintEvent, and setNavWidth reads it again for the compact form's
    // tool tips.
    setText(title);
    setAccessibleName(title);
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setClickKeys(ClickKeys::spaceAndReturn);
}

void SideButton::setSelected(bool selected)
{
    m_selected = selected;
    // The selection is otherwise only painted, so the description conveys it to assistive tools;
    // deselecting clears it.
    setAccessibleDescription(selected ? L(QStringLiteral("main.sidebar.selected")) : QString());
    update();
}

QSize SideButton::sizeHint() const
{
    // The column less its inset on both sides: 232 − 2 × 12 = 208.
    return {Sidebar::kWidth - 2 * Sidebar::kInset, kHeight};
}

void SideButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    applyPressScale(painter);
    paintNavButton(*this, painter,
                   {.radius = kRadius,
                    .padding = kPadding,
                    .iconSize = kIconSize,
                    .iconFrame = kIconFrame,
                    .iconWeight = kIconWeight,
                    .spacing = kSpacing,
                    .titleSize = kTitleSize,
                    .shrinkTo = kTitleShrink},
                   m_icon, text(), m_selected, hoverAmount());
}

// The navigation is kept by reference and must outlive the sidebar.
Sidebar::Sidebar(MainNav& nav, QWidget* parent)
    : QWidget(parent)
    , m_nav(nav)
{
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, kBottom);
    layout->setSpacing(kSpacing);

    m_pagesScroll = new PagesScroll(this);
    auto* pages = new QWidget(m_pagesScroll);
    // As wide as the column, whatever its buttons ask: narrowed, the column shows their icons.
    pages->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* pagesLayout = new QVBoxLayout(pages);
    // Room below the last button for its focus ring, which the scroll area would cut.
    pagesLayout->setContentsMargins(kInset, 0, kInset, kRingRoom);
    pagesLayout->setSpacing(kSpacing);
    addYieldingSpace(*pagesLayout, kLogoTop, kLogoTopLeast);
    m_logo = logo(pages, m_name);
    pagesLayout->addWidget(m_logo);
    addYieldingSpace(*pagesLayout, kLogoBelow, kLogoBelowLeast);
    for (MainPage page :
         {MainPage::home, MainPage::insights, MainPage::style, MainPage::dictionary}) {
        auto* button = new SideButton(icon(page), title(page), pages);
        // The button does not select itself; that is left to showSelection once the navigation
        // reports the change.
        connect(button, &QAbstractButton::clicked, this, [this, page] { m_nav.setPage(page); });
        pagesLayout->addWidget(button);
        m_pages.emplace_back(page, button);
    }
    // The content gets its layout and buttons before it is handed over, as QScrollArea needs a
    // widget's layout to be set by then.
    m_pagesScroll->setWidget(pages);
    seeThrough(*m_pagesScroll);
    scrollFocusIntoView(*m_pagesScroll);
    layout->addWidget(m_pagesScroll);
    // Takes up the spare height, which holds the bottom group at the window's bottom.
    layout->addStretch();

    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(kInset, 0, kInset, 0);
    bottom->setSpacing(kSpacing);
    // One container for both notes, so that a single call hides them along with the spacing around
    // them.
    m_notes = new QWidget(this);
    auto* notes = new QVBoxLayout(m_notes);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->setSpacing(kSpacing);
    m_keysTag = new TestBuildKeysTag(m_notes);
    notes->addWidget(m_keysTag);
    notes->addWidget(new UpdateBanner(support::Updater::shared(), m_notes));
    bottom->addWidget(m_notes);
    m_settings = new SideButton(Icon::settings, L(QStringLiteral("main.sidebar.settings")), this);
    // The last settings tab is looked up at each click, not when the button is made.
    connect(m_settings, &QAbstractButton::clicked, this,
            [this] { m_nav.setPage(m_nav.lastSettings()); });
    bottom->addWidget(m_settings);

    m_links = new QHBoxLayout;
    setDirectedMargins(*m_links, *this, {.leading = kLinksInset});
    m_links->setSpacing(2);
    m_links->addWidget(link(Icon::community, L(QStringLiteral("main.sidebar.communityHelp")),
                            kCommunityAddress, this));
    m_feedback = sideIcon(
        Icon::feedback, L(QStringLiteral("main.sidebar.feedback")),
        [] { FeedbackWindow::shared().show(); }, this);
    m_links->addWidget(m_feedback);
    m_links->addWidget(
        link(Icon::help, L(QStringLiteral("main.sidebar.help")), kHelpAddress, this));
    m_links->addStretch();
    bottom->addLayout(m_links);
    layout->addLayout(bottom);

    // The signal covers later changes only, so the page current at construction is shown by a
    // direct call.
    connect(&m_nav, &MainNav::pageChanged, this, [this] { showSelection(); });
    showSelection();
}

void Sidebar::setNavWidth(NavWidth width)
{
    // The first call with NavWidth::full returns here, which is right because the constructor
    // already lays out the full form.
    if (width == m_navWidth)
        return;
    m_navWidth = width;
    const bool compact = width == NavWidth::compact;
    setFixedWidth(compact ? kCompactWidth : kWidth);
    // The mark alone, from the column's start.
    setDirectedMargins(*m_logo->layout(), *m_logo, {.leading = compact ? 0 : kLogoInset});
    m_name->setVisible(!compact);
    // The outer layout keeps the old size hint until told, and PagesScroll derives its hint from
    // the content.
    m_pagesScroll->updateGeometry(); // the logo's row may change its height
    m_notes->setVisible(!compact);
    // The icon buttons one above the other, centred in the column.
    const int linksInset =
        compact ? (kCompactWidth - 2 * kInset - SideIcon::kWidth) / 2 : kLinksInset;
    // In the compact form the inset is (64 − 24 − 38) / 2 = 1. With the column's inset of 12 an
    // icon button then spans 13 to 51, leaving 13 on both sides.
    m_links->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    setDirectedMargins(*m_links, *this, {.leading = linksInset});
    // The settings button is not in m_pages, so it is added by hand. The empty tool tip in the
    // full form removes the one set while compact.
    std::vector<SideButton*> buttons{m_settings};
    for (const auto& [page, button] : m_pages)
        buttons.push_back(button);
    for (SideButton* button : buttons)
        button->setToolTip(compact ? button->text() : QString());
}

// Gives null for a page without a button in the list, the settings tabs included; callers must
// check.
SideButton* Sidebar::buttonFor(MainPage page) const
{
    for (const auto& [shown, button] : m_pages)
        if (shown == page)
            return button;
    return nullptr;
}

void Sidebar::showSelection()
{
    // Every button is set each time, so the previous selection is cleared without being
    // remembered. A page not in the list leaves all of these unselected.
    for (const auto& [page, button] : m_pages)
        button->setSelected(m_nav.page() == page);
    m_settings->setSelected(isSettingsTab(m_nav.page()));
}

} // namespace quillon::ui
