/*
 * Draws a calendar of daily counts, one column per week and one row per weekday, with ink that
 * depends on a day's count against the busiest day shown. The width decides how many weeks fit,
 * while the height is fixed by the cell, the gap and the labels. Painting and the tooltip's hit
 * test both take their days from calendarWeeks(weeks()) and their places from cellRect(), so they
 * agree on which day lies where. With labels shown, month names, weekday names and a legend are
 * added around the days.
 */
#include "ui/insights/ActivityGrid.h"

#include "core/Calendar.h"
#include "history/InsightFormatters.h"
#include "services/L.h"
#include "ui/insights/InsightRules.h"
#include "ui/looks/ColourOpacity.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Palette.h"
#include "ui/main/HomeFormat.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace quillon::ui {

namespace {

constexpr int kDaysPerWeek = 7;
constexpr std::array<double, 4> kLegendRatios{0.05, 0.2, 0.5, 0.9};
constexpr double kLegendSpacing = 4;
constexpr double kLegendTextGap = 2;
constexpr double kLegendTodayGap = 12;
constexpr double kLegendTodaySpacing = 5;
constexpr double kLegendTop = 4;

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

// The largest count among the dated days shown, at least 1.
double scaleOf(const std::vector<history::CalendarWeek>& weeks,
               const std::map<WallTime, std::int64_t>& perDay)
{
    std::int64_t top = 0;
    for (const history::CalendarWeek& week : weeks) {
        for (const std::optional<WallTime>& day : week) {
            if (!day)
                continue;
            // Looked up by exact key: a count is found only if its key equals the calendar's value
            // for that day.
            if (const auto found = perDay.find(*day); found != perDay.end())
                top = std::max(top, found->second);
        }
    }
    // Counts of 2, 5 and 10 give 10, so the cells get the ratios 0.2, 0.5 and 1. The floor of 1
    // keeps the divisor above zero when no shown day has a count.
    return double(std::max<std::int64_t>(top, 1));
}

} // namespace

ActivityGrid::ActivityGrid(std::map<WallTime, std::int64_t> perDay, double cell, double gap,
                           Labels labels, QWidget* parent)
    : QWidget(parent)
    , m_perDay(std::move(perDay))
    , m_cell(cell)
    , m_gap(gap)
    , m_labels(labels)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(qCeil(gridHeight()));
    setObjectName(QStringLiteral("insights.grid"));
}

double ActivityGrid::labelWidth() const
{
    return m_labels == Labels::shown ? kLabelWidth : 0;
}

double ActivityGrid::gridHeight() const
{
    // Seven cells have six gaps between them, so one gap comes off: with a cell of 10 and a gap of
    // 3, 7 * 13 - 3 = 88.
    const double days = kDaysPerWeek * (m_cell + m_gap) - m_gap;
    return m_labels == Labels::shown ? days + kLabelsExtra : days;
}

int ActivityGrid::weeks() const
{
    return insights::calendarWeekCount(width(), labelWidth(), m_cell, m_gap);
}

double ActivityGrid::dayAreaTop() const
{
    return m_labels == Labels::shown ? kMonthRow + kRowSpacing : 0;
}

QRectF ActivityGrid::cellRect(int week, int row) const
{
    // The weeks run in the reading direction, after the weekdays' column.
    return visualRect(*this, QRectF(rect()),
                      {labelWidth() + week * (m_cell + m_gap),
                       dayAreaTop() + row * (m_cell + m_gap), m_cell, m_cell});
}

QSize ActivityGrid::sizeHint() const
{
    return {qCeil(labelWidth() + insights::kMostWeeks * (m_cell + m_gap)), qCeil(gridHeight())};
}

QSize ActivityGrid::minimumSizeHint() const
{
    return {0, qCeil(gridHeight())};
}

std::optional<ActivityGrid::Day> ActivityGrid::dayAt(QPointF point) const
{
    const std::vector<history::CalendarWeek> rows = history::calendarWeeks(weeks());
    for (int week = 0; week < int(rows.size()); ++week) {
        for (int row = 0; row < kDaysPerWeek; ++row) {
            const std::optional<WallTime> day = rows[std::size_t(week)][std::size_t(row)];
            if (!day || !cellRect(week, row).contains(point))
                continue;
            const auto found = m_perDay.find(*day);
            // No entry gives an empty count rather than 0, so a caller can tell the two apart; the
            // tooltip shows 0 for both.
            return Day{*day, found == m_perDay.end() ? std::nullopt : std::optional(found->second)};
        }
    }
    return std::nullopt;
}

QString ActivityGrid::tooltip(WallTime day, std::int64_t count)
{
    return dayTitle(day) + QStringLiteral(" · ") +
           L(QStringLiteral("ins.cal.day"), {history::formatCount(count)});
}

bool ActivityGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // pos() is in the widget's coordinates, as cellRect() is, while the tooltip needs the
        // screen's. Off the days the last tip is hidden, and the event counts as handled either
        // way.
        if (const std::optional<Day> day = dayAt(help->pos()))
            QToolTip::showText(help->globalPos(), tooltip(day->date, day->count.value_or(0)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ActivityGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Calendar calendar = Calendar::current();
    const WallTime now = currentClock().wallTime();
    const std::vector<history::CalendarWeek> rows = history::calendarWeeks(weeks());
    const double scale = scaleOf(rows, m_perDay);
    const QColor ink = palette::kInk.in(*this);
    const QColor empty = withOpacity(palette::kFill.in(*this), kEmptyOpacity);
    const QColor tertiary = palette::kInkTertiary.in(*this);
    const QColor brand = palette::brand();

    for (int week = 0; week < int(rows.size()); ++week) {
        for (int row = 0; row < kDaysPerWeek; ++row) {
            const std::optional<WallTime> day = rows[std::size_t(week)][std::size_t(row)];
            if (!day)
                continue;
            const QRectF rect = cellRect(week, row);
            const auto found = m_perDay.find(*day);
            const bool today = calendar.isSameDay(*day, now);
            // A day without an entry gets the empty fill, with a brand outline if it is today;
            // today with an entry is solid brand, whatever its count. An entry of 0 still counts
            // as an entry here.
            if (found == m_perDay.end()) {
                fillRounded(painter, rect, kCellRadius, empty);
                if (today) {
                    // A stroke runs centred on its path, so half its width is taken off each side
                    // to keep the outline within the cell.
                    const double inset = kTodayOutline / 2;
                    QPainterPath outline;
                    outline.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), kCellRadius,
                                           kCellRadius);
                    painter.strokePath(outline, QPen(brand, kTodayOutline));
                }
            } else if (today) {
                fillRounded(painter, rect, kCellRadius, brand);
            } else {
                fillRounded(
                    painter, rect, kCellRadius,
                    withOpacity(ink, insights::levelOpacity(double(found->second) / scale)));
            }
        }
    }
    if (m_labels == Labels::hidden)
        return;

    // A text that starts at x as the direction reads, on a baseline.
    const QRectF whole(rect());
    // Mirrors the whole box, not just x, because the left edge to draw from depends on the text's
    // width when reading runs right to left. The box's bottom less the descent is the baseline
    // again. The width comes from the painter's present font, so the font must be set before the
    // call.
    const auto drawFrom = [&](double x, double baseline, const QString& text) {
        const QFontMetricsF shown(painter.font());
        const QRectF logical(x, baseline - shown.ascent(), shown.horizontalAdvance(text),
                             shown.height());
        painter.drawText(
            visualRect(*this, whole, logical).bottomLeft() - QPointF(0, shown.descent()), text);
    };
    const auto swatch = [&](double x, double top, const QColor& colour) {
        fillRounded(painter, visualRect(*this, whole, QRectF(x, top, kSwatch, kSwatch)),
                    kSwatchRadius, colour);
    };
    painter.setPen(tertiary);
    painter.setFont(systemFont(kLabelSize));
    // Week 0 gets no month name. A later week is labelled if it holds the first of a month; seven
    // days hold one at most, so the search stops there.
    for (int week = 1; week < int(rows.size()); ++week) {
        for (const std::optional<WallTime>& day : rows[std::size_t(week)]) {
            if (day && calendar.dayOfMonth(*day) == 1) {
                drawFrom(labelWidth() + week * (m_cell + m_gap), painter.fontMetrics().ascent(),
                         history::formatDate(*day, QStringLiteral("month"), QStringLiteral("MMM")));
                break;
            }
        }
    }
    painter.setFont(systemFont(kWeekdaySize));
    for (int row = 1; row < kDaysPerWeek; row += 2) {
        const QRectF label(0, dayAreaTop() + row * (m_cell + m_gap), labelWidth() - m_gap, m_cell);
        painter.drawText(visualRect(*this, whole, label),
                         visualAlignment(*this, Qt::AlignLeading | Qt::AlignVCenter),
                         history::weekdayShort(row));
    }

    // The legend under the days.
    painter.setFont(systemFont(kLabelSize));
    const QFontMetricsF metrics(painter.font());
    const double top =
        dayAreaTop() + kDaysPerWeek * (m_cell + m_gap) - m_gap + kRowSpacing + kLegendTop;
    const double middle = top + kSwatch / 2;
    // Centres the text's height on the swatches: with an ascent of 10 and a descent of 3 the
    // baseline lies 3.5 below the middle, and the text reaches 6.5 both ways.
    const double baseline = middle + (metrics.ascent() - metrics.descent()) / 2;
    double x = labelWidth();
    const QString less = L(QStringLiteral("ins.cal.less"));
    drawFrom(x, baseline, less);
    x += metrics.horizontalAdvance(less) + kLegendTextGap + kLegendSpacing;
    swatch(x, top, empty);
    // The sample ratios pass through the same levelOpacity() as the cells, so the legend follows a
    // change to the levels.
    for (const double ratio : kLegendRatios) {
        x += kSwatch + kLegendSpacing;
        swatch(x, top, withOpacity(ink, insights::levelOpacity(ratio)));
    }
    x += kSwatch + kLegendSpacing + kLegendTextGap;
    painter.setPen(tertiary);
    drawFrom(x, baseline, L(QStringLiteral("ins.cal.more")));
    const QString todayText = L(QStringLiteral("main.today"));
    const double todayWidth = kSwatch + kLegendTodaySpacing + metrics.horizontalAdvance(todayText);
    // Puts the today mark at the far end of the row, but at least 12 after the word for more: in a
    // width of 300 with 60 for the mark, it starts at 240 unless that word ends past 228.
    const double todayX =
        std::max(x + metrics.horizontalAdvance(L(QStringLiteral("ins.cal.more"))) + kLegendTodayGap,
                 width() - todayWidth);
    swatch(todayX, top, brand);
    drawFrom(todayX + kSwatch + kLegendTodaySpacing, baseline, todayText);
}

} // namespace quillon::ui
