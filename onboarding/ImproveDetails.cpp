/*
 * Builds one column of title, body, icon rows and link, and puts it into the widget either
 * directly or inside a scroll area, as the constructor's argument says. The constructor runs
 * buildContent once, which makes a row for each entry of kItems through itemRow. The texts are
 * looked up during that build, so a widget keeps the language it was built in.
 */
#include "onboarding/ImproveDetails.h"

#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingPalette.h"
#include "services/Backend.h"
#include "services/L.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Symbols.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillon::onboarding {

namespace {

constexpr double kTitleSize = 14;
constexpr double kBodySize = 12;
constexpr double kLineSpacing = 1.5;
constexpr double kItemTitleSize = 13;
constexpr double kIconSize = 13;
constexpr int kIconColumn = 18;
constexpr int kItemSpacing = 10;
constexpr int kItemTextSpacing = 3;
constexpr int kPolicyLinkAbove = 2;

// Holds keys rather than texts, so the table can be constexpr while L looks up the words when a
// row is built.
struct Item
{
    ui::Symbol symbol;
    const char* titleKey;
    const char* textKey;
};

constexpr Item kItems[] = {
    {ui::Symbol::waveform, "onb.improve.whatTitle", "onb.improve.what"},
    {ui::Symbol::raisedHand, "onb.improve.beforeTitle", "onb.improve.before"},
    {ui::Symbol::lockShield, "onb.improve.privacyTitle", "onb.improve.privacy"},
    {ui::Symbol::sliders, "onb.improve.changeTitle", "onb.improve.change"},
};

// The row and its widgets start without a parent; adding the row to a column that sits on a widget
// gives them one.
QLayout* itemRow(const Item& item)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(kItemSpacing);
    auto* icon = new ui::SymbolView(item.symbol, kIconSize, palette::kAccent);
    // A fixed width makes the texts of all rows start at the same place, however wide each symbol
    // is.
    icon->setFixedWidth(kIconColumn);
    row->addWidget(icon, 0, Qt::AlignTop | Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kItemTextSpacing);
    texts->addWidget(
        makeText(L(item.titleKey), kItemTitleSize, QFont::DemiBold, palette::kInk));
    texts->addWidget(
        spacedText(L(item.textKey), kBodySize, QFont::Normal, palette::kInkMuted, kLineSpacing));
    row->addLayout(texts, 1);
    return row;
}

} // namespace

ImproveDetails::ImproveDetails(Scroll scroll, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = buildContent();
    if (scroll == Scroll::no) {
        layout->addWidget(content);
        return;
    }
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // With the horizontal bar off, the content has to follow the viewport's width, or its far side
    // could not be reached.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->viewport()->setAutoFillBackground(false);
    // The area takes over the content, which buildContent had made a child of this widget.
    area->setWidget(content);
    layout->addWidget(area);
}

QWidget* ImproveDetails::buildContent()
{
    auto* content = new QWidget(this);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(kSpacing);
    column->addWidget(
        makeText(L("onb.improve.title"), kTitleSize, QFont::DemiBold, palette::kInk));
    column->addWidget(spacedText(L("onb.improve.body"), kBodySize, QFont::Normal,
                                 palette::kInkMuted, kLineSpacing));
    for (const Item& item : kItems)
        column->addLayout(itemRow(item));
    auto* link = new OnboardingButton(L("onb.improve.policyLink") + QStringLiteral(" →"),
                                      OnboardingButton::Look::link);
    // The address is worked out at the click, not while the column is built.
    connect(link, &QAbstractButton::clicked, this, [] {
        QDesktopServices::openUrl(
            Backend::webURL(QStringLiteral("privacy/"), QStringLiteral("privacy.improve")));
    });
    m_policyLink = link;
    // Comes on top of the column's spacing: 12 + 2 leaves 14 between the last item and the link.
    column->addSpacing(kPolicyLinkAbove);
    column->addWidget(link, 0, Qt::AlignLeft);
    column->addStretch();
    return content;
}

} // namespace quillon::onboarding
