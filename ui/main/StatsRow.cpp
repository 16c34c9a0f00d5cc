/*
 * Lays out usage figures as one card: equal cells for words, saved minutes and perhaps a streak,
 * parted by dividers, with a link at the trailing end that runs the given callback. The
 * constructor does all the building, through addCell and addDivider, which also record the shown
 * values and the number of dividers. Nothing here changes the figures later, so new totals need a
 * new row. MoreLink measures itself and paints with the same font and spacings, which have to stay
 * in agreement.
 */
#include "ui/main/StatsRow.h"

#include "history/InsightFormatters.h"
#include "services/L.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quillon::ui {

namespace {

constexpr double kChevronWeight = 1.5;
constexpr double kIconWeight = 1.3;
constexpr int kCaptionLines = 2;
constexpr int kMoreInset = 20;

// Shared by sizeHint and paintEvent, so the measured and the painted text match. The font is never
// set on the widget, whose own font() may differ.
QFont linkFont()
{
    return systemFont(MoreLink::kTextSize, QFont::Medium);
}

// A line one point wide between the cells, kept off the row's top and bottom.
class CellDivider : public QWidget
{
public:
    explicit CellDivider(QWidget* parent)
        : QWidget(parent)
    {
        // Fixed in width but expanding in height, so the divider is as tall as the row and the
        // inset is taken off when painting.
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(
            rect().adjusted(0, StatsRow::kDividerInset, 0, -StatsRow::kDividerInset),
            palette::kLine.in(*this));
    }
};

} // namespace

// The callback is moved into the connection, which ends with the link.
MoreLink::MoreLink(std::function<void()> open, QWidget* parent)
    : PaintedButton(parent)
{
    setText(L(QStringLiteral("ins.open")));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, std::move(open));
}

QSize MoreLink::sizeHint() const
{
    // The same sequence of parts as in paintEvent; a part added or resized in one must follow in
    // the other, or the trailing end is cut.
    const double width = kIconSize + kSpacing + QFontMetricsF(linkFont()).horizontalAdvance(text()) +
                         kSpacing + kChevronSize;
    return {int(std::ceil(width)), int(std::ceil(QFontMetricsF(linkFont()).height()))};
}

QColor MoreLink::textColour() const
{
    return (hovered() ? palette::kInk : palette::kInkSecondary).in(*this);
}

void MoreLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QColor text = textColour();
    // At rest the chevron is fainter than the text; under the pointer both take the full ink.
    const QColor chevron = (hovered() ? palette::kInk : palette::kInkTertiary).in(*this);
    const double textWidth = QFontMetricsF(linkFont()).horizontalAdvance(this->text());
    const double middle = height() / 2.0;
    // Laid out leading to trailing, then mirrored as a whole in a right-to-left interface.
    const QRectF icon(0, middle - kIconSize / 2, kIconSize, kIconSize);
    const QRectF label(icon.right() + kSpacing, 0, textWidth, height());
    const QRectF next(label.right() + kSpacing, middle - kChevronSize / 2, kChevronSize,
                      kChevronSize);
    // Reflects a rectangle across the widget's width: in a width of 100, one from 0 to 12 moves to
    // 88 to 100. Only positions are flipped, so the icon and text are not drawn backwards.
    auto placed = [&](const QRectF& r) {
        return rightToLeft ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r;
    };
    const Appearance appearance = appearanceOf(*this);
    drawIcon(painter, Icon::insights, placed(icon), text, {.weight = kIconWeight}, appearance);
    painter.setFont(linkFont());
    painter.setPen(text);
    painter.drawText(placed(label), Qt::AlignCenter, this->text());
    // The chevron points the way the interface reads.
    drawIcon(painter, Icon::next, placed(next), chevron,
             {.weight = kChevronWeight, .facing = readingFacing(layoutDirection())}, appearance);
}

StatsRow::StatsRow(const history::UsageTotals& totals, std::int64_t streak,
                   std::function<void()> open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home.statsRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The count also chooses between the singular and the plural caption.
    addCell(history::formatCount(totals.words),
            L(countKey(QStringLiteral("main.stat.wordsOne"), QStringLiteral("main.stat.words"),
                       totals.words)));
    addDivider();
    // Rounded once, before both uses, so the caption agrees with the figure: 1.4 minutes shows as
    // 1 and takes its caption from 1, while 1.5 becomes 2.
    const std::int64_t saved = std::int64_t(std::round(totals.savedMinutes));
    addCell(history::formatCount(saved),
            L(countKey(QStringLiteral("main.stat.savedOne"), QStringLiteral("main.stat.saved"),
                       saved)));
    // Without a streak the cell goes together with its divider, leaving two dividers in the row
    // instead of three.
    if (streak >= 1) {
        addDivider();
        addCell(history::formatCount(streak), L(QStringLiteral("main.stat.streak")));
    }
    addDivider();
    m_more = new MoreLink(std::move(open), this);
    auto* more = new QHBoxLayout;
    more->setContentsMargins(kMoreInset, 0, kMoreInset, 0);
    more->addWidget(m_more, 0, Qt::AlignVCenter);
    // Added without stretch, so the link keeps its natural width and the cells share what remains.
    row->addLayout(more);
}

// Needs the constructor's horizontal layout to be installed already, as the cell is added through
// layout().
void StatsRow::addCell(const QString& value, const QString& caption)
{
    auto* cell = new QVBoxLayout;
    cell->setContentsMargins(kCellSideInset, kCellTopInset, kCellSideInset, kCellTopInset);
    cell->setSpacing(2);
    // A count shrinks to fit its cell before it is cut; the cells share the row alike.
    auto* count = new PaletteText(value,
                                  {.size = kValueSize,
                                   .weight = QFont::Bold,
                                   .letterSpacing = kValueLetterSpacing,
                                   .lines = TextStyle::Lines::shrinking,
                                   .leastScale = kValueShrink},
                                  this);
    count->setAccessibleName(value);
    // With its width hint ignored, a long figure cannot claim a wider cell than its neighbours; it
    // has to shrink instead.
    count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    cell->addWidget(count);
    auto* text = new PaletteText(caption,
                                 {.size = kCaptionSize,
                                  .colour = palette::kInkSecondary,
                                  .lines = TextStyle::Lines::wrapped,
                                  .maxLines = kCaptionLines},
                                 this);
    text->setAccessibleName(caption);
    cell->addWidget(text);
    // Keeps the figure and caption at the top when a neighbour's caption wraps onto a second line
    // and makes the row taller.
    cell->addStretch();
    // The cast holds because the constructor makes this layout a QHBoxLayout; addLayout with a
    // stretch is not part of QLayout.
    static_cast<QHBoxLayout*>(layout())->addLayout(cell, 1);
    m_values.append(value);
}

void StatsRow::addDivider()
{
    layout()->addWidget(new CellDivider(this));
    ++m_dividers;
}

void StatsRow::paintEvent(QPaintEvent*)
{
    // The card is painted on the row itself, so the cells, dividers and link, being child widgets,
    // appear on top of it.
    paintCard(*this, kRadius, palette::kCard.in(*this), palette::kLine.in(*this));
}

} // namespace quillon::ui
