#pragma once
// The calendar of active days: one column per week (the newest at the right), one row per weekday,
// as many weeks as the width allows (6 to 53), each day shaded by its count against the busiest
// day shown and today marked in the brand colour; with labels, the month row above, every other
// weekday at the left and the legend below. A day's tooltip names it and its count.

#include "core/Clock.h"

#include <QWidget>

#include <map>
#include <optional>

namespace quillon::ui {

class ActivityGrid : public QWidget
{
public:
    enum class Labels { shown, hidden };
    static constexpr double kLabelWidth = 26;
    static constexpr double kMonthRow = 12;
    static constexpr double kRowSpacing = 6;
    static constexpr double kLabelsExtra = 44;
    static constexpr double kCellRadius = 3;
    static constexpr double kEmptyOpacity = 0.75;
    static constexpr double kTodayOutline = 1.2;
    static constexpr double kLabelSize = 10.5;
    static constexpr double kWeekdaySize = 10;
    static constexpr double kSwatch = 10;
    static constexpr double kSwatchRadius = 2.5;

    ActivityGrid(std::map<WallTime, std::int64_t> perDay, double cell, double gap, Labels labels,
                 QWidget* parent = nullptr);

    double gridHeight() const;
    int weeks() const;
    // The day and its count under a point of the widget; none off the dated days.
    struct Day
    {
        WallTime date;
        std::optional<std::int64_t> count;
    };
    std::optional<Day> dayAt(QPointF point) const;
    // "Today · 3 words".
    static QString tooltip(WallTime day, std::int64_t count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    double labelWidth() const;
    QRectF cellRect(int week, int row) const;
    double dayAreaTop() const;

    std::map<WallTime, std::int64_t> m_perDay;
    double m_cell;
    double m_gap;
    Labels m_labels;
};

} // namespace quillon::ui
