#pragma once
// The frame of every card of the insights page: a rounded, outlined surface with an optional
// header row (the title, an information icon carrying the help as its tooltip, and a view at the
// right end) above the card's content.

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quillon::ui {

class InsightCard : public QWidget
{
public:
    static constexpr int kPadding = 22;
    static constexpr int kSpacing = 16;
    static constexpr double kRadius = 16;
    static constexpr double kTitleSize = 13.5;
    static constexpr int kHeaderSpacing = 6;
    static constexpr int kTrailingMinimumGap = 8;
    static constexpr double kInfoSize = 12;
    static constexpr double kInfoWeight = 1.1;

    // Without a title there is no header row, whatever help or trailing view is given.
    // `trailing` may be null; the card takes it and `content`.
    InsightCard(const std::optional<QString>& title, const std::optional<QString>& help,
                QWidget* trailing, QWidget* content, QWidget* parent = nullptr);
    // The header row; null without a title.
    QWidget* header() const { return m_header; }
    QWidget* info() const { return m_info; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_header = nullptr;
    QWidget* m_info = nullptr;
};

// The surface of a card, for the page's tiles and empty states that carry no header.
void paintInsightSurface(QWidget& widget);

} // namespace quillon::ui
