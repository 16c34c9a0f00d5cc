#pragma once
// The sharing feature on its own: the share panel as the insights page opens it, or every card
// the statistics offer in rows of three. The statistics come from the stored usage log and the
// stored range, as the insights page would compute them. When it comes on screen, the cards
// write themselves as PNG files under QUILLON_CARD_EXPORT ("DIR/cards" gives DIR/cards-speed.png
// and so on), and the panel shows the toast and captures it into QUILLON_TOAST_SHOT.

#include "core/Result.h"
#include "history/InsightStats.h"
#include "history/ShareCardKind.h"

#include <QWidget>

#include <vector>

namespace quillon::ui {

struct CardExportFailure
{
    QString path;
    QString reason;
};

// Writes each offered kind's card to "<prefix>-<kind>.png"; a file that cannot be written is
// skipped and reported, the others still written. No folder is created.
std::vector<CardExportFailure> exportCards(const history::InsightStats& stats,
                                           const QString& prefix);

class SharePreview : public QWidget
{
public:
    enum class Shows { panel, cards };
    static constexpr double kCardScale = 0.6;
    static constexpr int kSpacing = 24;
    static constexpr int kCardsPerRow = 3;
    static constexpr double kToastSeconds = 2;
    static constexpr double kShotDelaySeconds = 0.6;

    explicit SharePreview(Shows shows, QWidget* parent = nullptr);
    const history::InsightStats& stats() const { return m_stats; }
    // What the export could not write; empty when it wrote everything or did not run.
    const std::vector<CardExportFailure>& exportFailures() const { return m_failures; }
    // False when the toast shot was asked for and could not be written.
    bool shotWritten() const { return m_shotWritten; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void takeToastShot(const QString& path);

    Shows m_shows;
    history::InsightStats m_stats;
    std::vector<CardExportFailure> m_failures;
    bool m_shotWritten = true;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace quillon::ui
