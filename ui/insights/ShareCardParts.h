#pragma once
// The drawing parts of the share cards: the white tile, the big number, the background trail,
// the loop round the pointing figures, the speed gauge, the stack of pages, the logo and the
// activity grid. Each draws into a painter in the card's points from its arguments alone; the
// drawn parts keep left-to-right geometry in every language, the tile and the number follow the
// card's direction. Their geometry is given apart so that it can be checked without pixels.

#include "core/Clock.h"
#include "history/ShareCardKind.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>

#include <map>
#include <optional>

namespace quillon::ui::sharecard {

// --- Geometry ---

inline constexpr int kTrailPoints = 161;
struct Trail
{
    QPolygonF points;
    QPointF end;
};
// The background spiral of a variant (0 to 5) in an area of `size`; it ends on its anchor.
Trail trailPath(int variant, QSizeF size);

inline constexpr int kLoopPoints = 221;
// The loop round an area of `size`, in its coordinates; it may reach outside the area.
QPolygonF pointerLoop(QSizeF size);

struct GaugeFractions
{
    double speak = 0;
    double typing = 0;
    bool operator==(const GaugeFractions&) const = default;
};
// How far along the half circle each speed stands: the faster reaches 80 % once it is above
// 0.8 words per minute.
GaugeFractions gaugeFractions(double speak, double typing);

// The pages drawn (1 to 8) and the frame they stand in.
int pageStackPages(std::int64_t count);
QSizeF pageStackFrame(std::int64_t count);
// The widths of the four lines on a page.
inline constexpr std::array<double, 4> kPageLineWidths{15, 15, 15, 9};

// The colour of an activity-grid day: none for a day after today.
std::optional<QColor> gridCellColour(const std::optional<WallTime>& day,
                                     const std::map<WallTime, std::int64_t>& perDay, double top,
                                     bool today);
inline constexpr double kGridHeight = 139;

// --- Drawing ---

inline constexpr double kTileRadius = 26;
void paintTile(QPainter& painter, const QRectF& rect);

// The number's font at its size, before any shrinking.
QFont numberFont(double size);
// The number on one line in `rect` (shrunk down to 45 % to fit its width), at the leading edge.
void paintNumber(QPainter& painter, const QRectF& rect, const QString& text, double size,
                 Qt::LayoutDirection direction);

void paintTrailBackground(QPainter& painter, const QRectF& rect, const history::CardStyle& style);
void paintPointerLoop(QPainter& painter, const QRectF& rect);
void paintSpeedGauge(QPainter& painter, const QRectF& rect, double speak, double typing);
// The stack with its bottom-left corner at `bottomLeft`.
void paintPageStack(QPainter& painter, QPointF bottomLeft, std::int64_t count);

inline constexpr double kLogoHeight = 24;
// The mark and the product name, vertically centred on `centreY` from `left`; the width drawn.
double cardLogoWidth();
void paintCardLogo(QPainter& painter, QPointF leftCentre, const QColor& fg, const QColor& dot);

void paintCardGrid(QPainter& painter, const QRectF& rect,
                   const std::map<WallTime, std::int64_t>& perDay, int weeks);

} // namespace quillon::ui::sharecard
