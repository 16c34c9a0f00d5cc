#pragma once
// The square share card of one kind: 540 × 540 points of the kind's colours with its title and
// chip, a few large numbers drawn from the statistics, and the logo with the web site's host at
// the foot. Right to left for Arabic and Hebrew. It is painted straight into any painter, so the
// same drawing serves the panel, the preview and the PNG files.

#include "history/InsightStats.h"
#include "history/ShareCardKind.h"

#include <QWidget>

namespace quillon::ui {

inline constexpr double kShareCardSide = 540;
// The product's web site, fixed in the build.
inline const QString kWebSiteHost = QStringLiteral("quillon.app");
inline const QString kWebSiteAddress = QStringLiteral("https://quillon.app");

// Right to left exactly for the interface languages "ar" and "he".
Qt::LayoutDirection shareLayoutDirection();

QString shareCardTitle(history::ShareCardKind kind, const history::InsightStats& stats);
// Today's date for the streak card, the range for every other.
QString shareCardChip(history::ShareCardKind kind, const history::InsightStats& stats);

// The numbers the cards show beyond the statistics themselves.
namespace sharenumbers {
inline constexpr double kWordsPerPage = 500;
double pages(const history::InsightStats& stats);
bool showsPages(const history::InsightStats& stats);
// The page row's text argument: one decimal below ten pages, whole pages from ten on.
QString pagesText(const history::InsightStats& stats);
struct SavedFigure
{
    QString number;
    QString unitKey;
};
// Minutes below 120 (rounded after the test), hours from 120 on.
SavedFigure saved(const history::InsightStats& stats);
// The streak when it is at least 2, else the number of active days.
std::int64_t streakDays(const history::InsightStats& stats);
std::int64_t topAppCount(const history::InsightStats& stats);
} // namespace sharenumbers

// Paints the card into the painter's 540 × 540 points at its origin.
void paintShareCard(QPainter& painter, history::ShareCardKind kind,
                    const history::InsightStats& stats);

// The card on screen, scaled to the widget's side and clipped to rounded corners.
class ShareCardView : public QWidget
{
public:
    ShareCardView(history::ShareCardKind kind, history::InsightStats stats, double side,
                  double cornerRadius, QWidget* parent = nullptr);
    history::ShareCardKind kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    history::ShareCardKind m_kind;
    history::InsightStats m_stats;
    double m_radius;
};

} // namespace quillon::ui
