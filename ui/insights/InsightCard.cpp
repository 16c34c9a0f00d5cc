/*
 * Lays the card out once, in the constructor, as an optional header row over the content, and
 * paints the surface behind both. The painting is a free function, so a widget that is no
 * InsightCard gets the same radius and palette colours, looked up from that widget at paint time.
 */
#include "ui/insights/InsightCard.h"

#include "ui/looks/CardShape.h"
#include "ui/looks/Icons.h"
#include "ui/looks/PaletteText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillon::ui {

InsightCard::InsightCard(const std::optional<QString>& title, const std::optional<QString>& help,
                         QWidget* trailing, QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    if (title) {
        m_header = new QWidget(this);
        auto* row = new QHBoxLayout(m_header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kHeaderSpacing);
        row->addWidget(new PaletteText(*title, {.size = kTitleSize, .weight = QFont::DemiBold}), 0,
                       Qt::AlignBaseline);
        if (help) {
            auto* info = new IconView(Icon::info, kInfoSize, palette::kInkTertiary,
                                      {.weight = kInfoWeight}, m_header);
            info->setToolTip(*help);
            info->setAccessibleName(*help);
            row->addWidget(info, 0, Qt::AlignVCenter);
            m_info = info;
        }
        row->addSpacing(kTrailingMinimumGap);
        row->addStretch(1);
        if (trailing)
            row->addWidget(trailing, 0, Qt::AlignVCenter);
        layout->addWidget(m_header);
        setAccessibleName(*title);
    } else if (trailing) {
        // With no header row to hold it, the view would float without a parent; hidden and
        // parented here, it stays out of sight and is deleted with the card.
        trailing->hide();
        trailing->setParent(this);
    }
    layout->addWidget(content);
    // The stretch takes the spare height, so header and content stay at the top of a card that its
    // layout makes taller.
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void InsightCard::paintEvent(QPaintEvent*)
{
    paintInsightSurface(*this);
}

void paintInsightSurface(QWidget& widget)
{
    paintCard(widget, InsightCard::kRadius, palette::kCard.in(widget), palette::kLine.in(widget));
}

} // namespace quillon::ui
