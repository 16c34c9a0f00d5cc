#pragma once
// The insights page: the range switch and the share button in its header, then by the state of
// the history the spinner, an empty state or the cards (speed, totals, calendar, pointing and
// clean-up, applications). It computes the statistics anew at every rebuild (a change of the
// history or of the range) and reloads the history each time it comes on screen. The share
// button opens the share panel in a sheet over the window.

#include "history/InsightStats.h"
#include "ui/insights/InsightRules.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <chrono>

class QAbstractButton;
class QPixmap;
class QVBoxLayout;

namespace quillon::ui {

class RangePicker;

class InsightsPage : public QWidget
{
public:
    static inline const QString kRangeKey = QStringLiteral("insightsRange");
    static constexpr int kSpacing = 16;
    static constexpr int kHeaderSpacing = 10;
    static constexpr double kShareDisplay = 368;

    explicit InsightsPage(QWidget* parent = nullptr);
    ~InsightsPage() override;

    insights::PageContent content() const { return m_content; }
    QAbstractButton* shareButton() const { return m_share; }
    RangePicker* rangePicker() const { return m_range; }
    // The last range's cards, fading out over the new range's; null once gone.
    QWidget* fadingCards() const { return m_fading; }
    static constexpr std::chrono::milliseconds kCrossFade{280};
    // The open share sheet; null while none is.
    QDialog* shareSheet() const { return m_sheet; }
    void openShare();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void chooseRange(const QString& raw);
    void crossFadeFrom(const QPixmap& last);
    QWidget* cards(const history::InsightStats& stats);

    QVBoxLayout* m_layout;
    QWidget* m_scroll = nullptr;
    QWidget* m_body = nullptr; // in the scroll
    QPointer<QWidget> m_fading;
    QAbstractButton* m_share = nullptr;
    RangePicker* m_range = nullptr;
    QPointer<QDialog> m_sheet;
    insights::PageContent m_content = insights::PageContent::loading;
    history::InsightStats m_stats;
    int m_historyObserver = 0;
};

} // namespace quillon::ui
