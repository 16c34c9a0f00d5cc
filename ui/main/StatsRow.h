#pragma once
// The statistics as one row for the narrow home page: words, minutes saved and (from one day on)
// the streak, each a cell sharing the width, divided by thin lines, and the way to the insights
// at the end.

#include "history/UsageTotals.h"
#include "ui/components/Buttons.h"

#include <QWidget>

#include <cstdint>
#include <functional>

namespace quillon::ui {

// The link to the insights: icon, text and a chevron, ink while the pointer is over it.
class MoreLink : public PaintedButton
{
public:
    static constexpr double kIconSize = 14;
    static constexpr double kChevronSize = 9;
    static constexpr double kSpacing = 6;
    static constexpr double kTextSize = 12.5;

    explicit MoreLink(std::function<void()> open, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The text's colour now: ink while hovered, else the secondary ink.
    QColor textColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class StatsRow : public QWidget
{
public:
    static constexpr double kRadius = 16;
    static constexpr double kValueSize = 28;
    static constexpr double kValueLetterSpacing = -0.9;
    static constexpr double kValueShrink = 0.6;
    static constexpr double kCaptionSize = 12;
    static constexpr int kCellSideInset = 20;
    static constexpr int kCellTopInset = 16;
    static constexpr int kDividerInset = 14;

    StatsRow(const history::UsageTotals& totals, std::int64_t streak, std::function<void()> open,
             QWidget* parent = nullptr);
    // The cells' values as shown, in order.
    QStringList values() const { return m_values; }
    int dividers() const { return m_dividers; }
    MoreLink* moreLink() const { return m_more; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addCell(const QString& value, const QString& caption);
    void addDivider();

    QStringList m_values;
    int m_dividers = 0;
    MoreLink* m_more;
};

} // namespace quillon::ui
