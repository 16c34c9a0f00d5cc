/*
 * Supplies the geometry and the painters for the decorations and figures of a share card. The
 * geometry helpers work without a painter: they turn sizes and statistics into points, fractions
 * or colours, which the painters then draw. Painters that change pen, brush, font or transform
 * save the painter's state first and restore it, so they can be called in any order, later ones
 * covering earlier ones. None of them sets a clip, and several draw a little beyond the rectangle
 * they are given, so the caller has to leave room or clip.
 */
#include "ui/insights/ShareCardParts.h"

#include "core/Calendar.h"
#include "history/InsightFormatters.h"
#include "ui/components/PageLayout.h"
#include "ui/insights/InsightRules.h"
#include "ui/looks/ColourOpacity.h"
#include "ui/looks/Fonts.h"

#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace quillon::ui::sharecard {

namespace {

using namespace history::cardColor;

constexpr double kDegree = std::numbers::pi / 180;

// One trail layout. Anchors and radii are fractions of the card's width and height, so a layout
// scales with the card; angles are in degrees and run clockwise on screen, because y grows
// downwards.
struct TrailShape
{
    // Where the trail's last point lands: 1.0 and 0.8 put it on the right edge, four fifths of the
    // way down.
    double anchorX;
    double anchorY;
    // Direction from the ellipse's centre towards the trail's end: 0 is right, 90 down, 180 left,
    // 270 up. In the table it faces the edge that the anchor lies on.
    double endDirection;
    double radiusX;
    double radiusY;
    double rotation;
};

constexpr std::array<TrailShape, 6> kTrailShapes{{
    {1.0, 0.8, 0, 0.54, 0.38, -12},
    {0.56, 1.0, 90, 0.5, 0.4, 16},
    {0.0, 0.8, 180, 0.5, 0.38, 18},
    {0.64, 0.0, 270, 0.52, 0.36, -10},
    {1.0, 0.42, 0, 0.46, 0.46, 8},
    {0.3, 0.0, 270, 0.5, 0.36, 14},
}};
// One full turn plus 36 degrees, so the trail's end overlaps its beginning.
constexpr double kTrailSweep = 396;
constexpr double kTrailWidth = 0.085;
constexpr double kTrailDot = 0.075;

double signOf(double value)
{
    return value < 0 ? -1 : 1;
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

// A pen is centred on its path, so the path moves in by half the width to keep the outer edge on
// the rectangle. The radius shrinks by the same amount to keep the corners concentric: radius 4
// with width 1.5 gives 3.25.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour,
                  double width)
{
    const double inset = width / 2;
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset,
                        radius - inset);
    painter.strokePath(path, QPen(colour, width));
}

QPen roundPen(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

constexpr double kLogoSpacing = 8;
constexpr double kLogoNameSize = 21;
constexpr double kLogoNameKerning = -0.4;
const QString kProductName = QStringLiteral("Quillon");

// Used for both measuring and painting, so that cardLogoWidth agrees with what paintCardLogo
// draws.
QFont logoFont()
{
    QFont font = systemFont(kLogoNameSize, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kLogoNameKerning);
    return font;
}

// Width of the mark at the logo's height, keeping the image's proportions. Zero means there is no
// usable mark; callers test for that before they dereference the images.
double markWidth()
{
    const MarkImages& images = markImages();
    if (!images.line || !images.dot || images.line->height() == 0)
        return 0;
    return kLogoHeight * images.line->width() / images.line->height();
}

} // namespace

// Builds the spiral around the origin, then shifts it whole so that its last point meets the
// anchor. A variant outside 0 to 5 takes the nearest layout; the bound must follow the table's
// size.
Trail trailPath(int variant, QSizeF size)
{
    const TrailShape& shape = kTrailShapes[std::size_t(std::clamp(variant, 0, 5))];
    const double w = size.width();
    const double h = size.height();
    // The tilt is subtracted here and added back by the rotation below, so the end still faces
    // about endDirection. The first layout runs from -384 to 12 degrees before its tilt of -12.
    const double start = shape.endDirection - shape.rotation - kTrailSweep;
    const double g = shape.rotation * kDegree;
    QPolygonF points;
    points.reserve(kTrailPoints);
    for (int i = 0; i < kTrailPoints; ++i) {
        const double t = double(i) / (kTrailPoints - 1);
        const double a = (start + kTrailSweep * t) * kDegree;
        // The radius grows from 0.84 to 1.08 of its nominal value, so the overlapping stretch runs
        // outside the start instead of retracing it.
        const double s = 0.84 + 0.24 * t;
        const double x = std::cos(a) * s * shape.radiusX * w;
        const double y = std::sin(a) * s * shape.radiusY * w;
        points.append({x * std::cos(g) - y * std::sin(g), x * std::sin(g) + y * std::cos(g)});
    }
    const QPointF end(shape.anchorX * w, shape.anchorY * h);
    const QPointF shift = end - points.last();
    for (QPointF& point : points)
        point += shift;
    // Set outright, since adding the shift can leave a rounding error and the dot is drawn at
    // exactly this point.
    points.last() = end;
    return {points, end};
}

// A rounded-box spiral around a rectangle of this size, starting near the top centre and running
// clockwise for a turn and an eighth to the upper right. Its points lie outside the size on
// purpose, by the 16 and 15 points of padding and the growing radius.
QPolygonF pointerLoop(QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    const double rx = w / 2 + 16;
    const double ry = h / 2 + 15;
    QPolygonF points;
    points.reserve(kLoopPoints);
    for (int i = 0; i < kLoopPoints; ++i) {
        const double t = double(i) / (kLoopPoints - 1);
        const double a = (-441 + 405 * t) * kDegree;
        const double s = 0.985 + 0.07 * t;
        const double c = std::cos(a);
        const double n = std::sin(a);
        // The power 0.4 pushes the ellipse out towards a rectangle with soft corners. It is taken
        // of the absolute value and the sign put back, because a negative base with a fractional
        // exponent gives NaN.
        points.append({w / 2 + signOf(c) * std::pow(std::abs(c), 0.4) * s * rx,
                       h / 2 + signOf(n) * std::pow(std::abs(n), 0.4) * s * ry});
    }
    return points;
}

GaugeFractions gaugeFractions(double speak, double typing)
{
    const double scale = 1.25 * std::max(speak, typing);
    if (scale > 1) {
        speak /= scale;
        typing /= scale;
    }
    return {std::min(speak, 1.0), std::min(typing, 1.0)};
}

// Clamped before narrowing to int, so a huge count cannot overflow: 0 gives 1 page, 20 gives 8.
int pageStackPages(std::int64_t count)
{
    return int(std::clamp<std::int64_t>(count, 1, 8));
}

// Room taken by paintPageStack's pages; page size and steps must match the ones there. Three pages
// need 36 × 39.
QSizeF pageStackFrame(std::int64_t count)
{
    const int n = pageStackPages(count);
    return {26.0 + 5 * (n - 1), 33.0 + 3 * (n - 1)};
}

// No colour means no cell at all, while a day without an entry gets the empty colour, even today.
// The lookup needs a key equal to the calendar's own value for that day, and top must not be zero.
std::optional<QColor> gridCellColour(const std::optional<WallTime>& day,
                                     const std::map<WallTime, std::int64_t>& perDay, double top,
                                     bool today)
{
    if (!day)
        return std::nullopt;
    const auto found = perDay.find(*day);
    if (found == perDay.end())
        return line();
    if (today)
        return brand();
    return withOpacity(ink(), insights::levelOpacity(double(found->second) / top));
}

void paintTile(QPainter& painter, const QRectF& rect)
{
    fillRounded(painter, rect, kTileRadius, white());
}

// The spacing is absolute, so it is derived from the size; a shrunken number then keeps its
// proportions.
QFont numberFont(double size)
{
    QFont font = systemFont(size, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.045 * size);
    return font;
}

// Shrinks text that is too wide, but not below 0.45 of the size: 400 points of text in 300 are
// scaled by 0.75, whereas 1000 stay at 0.45 and run over the side away from the aligned edge.
void paintNumber(QPainter& painter, const QRectF& rect, const QString& text, double size,
                 Qt::LayoutDirection direction)
{
    constexpr double kLeastScale = 0.45;
    QFont font = numberFont(size);
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural > rect.width() && natural > 0) {
        const double scale = std::max(kLeastScale, rect.width() / natural);
        font = numberFont(size * scale);
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(ink());
    const QFontMetricsF metrics(font);
    // Taken from the full-size font, so a shrunken number keeps the same baseline as one that
    // fits.
    const double baseline = rect.top() + QFontMetricsF(numberFont(size)).ascent();
    const double width = metrics.horizontalAdvance(text);
    const double x = direction == Qt::RightToLeft ? rect.right() - width : rect.left();
    painter.drawText(QPointF(x, baseline), text);
    painter.restore();
}

void paintTrailBackground(QPainter& painter, const QRectF& rect, const history::CardStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, style.bg);
    const Trail trail = trailPath(style.variant, rect.size());
    // Trail points are relative to the card's corner, so the move comes after the fill, which uses
    // the rectangle's own coordinates.
    painter.translate(rect.topLeft());
    painter.setPen(roundPen(style.trail, kTrailWidth * rect.width()));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(trail.points);
    if (style.showDot) {
        const double r = kTrailDot * rect.width() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.dot);
        painter.drawEllipse(trail.end, r, r);
    }
    painter.restore();
}

void paintPointerLoop(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    const QPolygonF loop = pointerLoop(rect.size());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(roundPen(QColor(0, 0, 0, 46), 5 + 2));
    painter.drawPolyline(loop.translated(0, 1));
    painter.setPen(roundPen(white(), 5));
    painter.drawPolyline(loop);
    const QRectF knob(loop.last() - QPointF(10, 10), QSizeF(20, 20));
    painter.setPen(Qt::NoPen);
    painter.setBrush(brand());
    painter.drawEllipse(knob);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(), 3.5));
    painter.drawEllipse(knob.adjusted(1.75, 1.75, -1.75, -1.75));
    painter.restore();
}

// Only the rectangle's width sets the size. The half circle's centre lies half a width below the
// top, and the round caps reach 7 points below that.
void paintSpeedGauge(QPainter& painter, const QRectF& rect, double speak, double typing)
{
    constexpr double kArcWidth = 14;
    constexpr double kMarkReach = 12.6;
    constexpr double kKnob = 7.7;
    const double w = rect.width();
    const QPointF centre = rect.topLeft() + QPointF(w / 2, w / 2);
    const double r = w / 2 - kArcWidth / 2;
    const GaugeFractions f = gaugeFractions(speak, typing);
    // Fraction 0 is the arc's left end, 0.5 its top and 1 its right end; distance is measured from
    // the centre.
    auto point = [&](double fraction, double distance) {
        const double a = (1 + fraction) * std::numbers::pi;
        return centre + QPointF(distance * std::cos(a), distance * std::sin(a));
    };
    const QRectF circle(centre - QPointF(r, r), QSizeF(2 * r, 2 * r));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(line(), kArcWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles run counter-clockwise from 3 o'clock in sixteenths of a degree.
    painter.drawArc(circle, 180 * 16, -180 * 16);
    if (f.speak > 0) {
        painter.setPen(QPen(brand(), kArcWidth, Qt::SolidLine, Qt::RoundCap));
        // The negative span runs clockwise from the left end: 0.8 gives -2304 sixteenths, or 144
        // degrees.
        painter.drawArc(circle, 180 * 16, -qRound(180 * 16 * f.speak));
    }
    painter.setPen(QPen(withOpacity(ink(), 0.45), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(point(f.typing, r - kMarkReach), point(f.typing, r + kMarkReach));
    painter.setPen(Qt::NoPen);
    painter.setBrush(white());
    painter.drawEllipse(point(f.speak, r), kKnob / 2, kKnob / 2);
    painter.restore();
}

void paintPageStack(QPainter& painter, QPointF bottomLeft, std::int64_t count)
{
    constexpr QSizeF kPage{26, 33};
    const int n = pageStackPages(count);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Each further page sits 5 points right and 3 up and covers part of the one before, so the
    // last is in front.
    for (int i = 0; i < n; ++i) {
        const QRectF page(bottomLeft.x() + 5 * i, bottomLeft.y() - kPage.height() - 3 * i,
                          kPage.width(), kPage.height());
        fillRounded(painter, page, 4, white());
        strokeInside(painter, page, 4, withOpacity(ink(), 0.55), 1.5);
        double y = page.top() + 6;
        for (const double width : kPageLineWidths) {
            fillRounded(painter, {page.left() + 5, y, width, 2}, 1, withOpacity(ink(), 0.35));
            y += 2 + 3.5;
        }
    }
    painter.restore();
}

double cardLogoWidth()
{
    const double mark = markWidth();
    const double name = QFontMetricsF(logoFont()).horizontalAdvance(kProductName);
    return mark > 0 ? mark + kLogoSpacing + name : name;
}

// Starts at the given left edge and centres vertically on the point. Its advances must stay in
// step with cardLogoWidth; without a mark the name moves to the left edge.
void paintCardLogo(QPainter& painter, QPointF leftCentre, const QColor& fg, const QColor& dot)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    double x = leftCentre.x();
    if (const double mark = markWidth(); mark > 0) {
        const MarkImages& images = markImages();
        const std::array<QImage, 2> layers = markLayers(*images.line, *images.dot, fg, dot);
        const QRectF frame(x, leftCentre.y() - kLogoHeight / 2, mark, kLogoHeight);
        for (const QImage& layer : layers)
            painter.drawImage(frame, layer);
        x += mark + kLogoSpacing;
    }
    const QFont font = logoFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(fg);
    // Centres the font's ascent and descent on the point: with 20 and 5 the baseline lies 7.5
    // below it.
    painter.drawText(QPointF(x, leftCentre.y() + (metrics.ascent() - metrics.descent()) / 2),
                     kProductName);
    painter.restore();
}

// Square cells are sized from the width alone, so the height follows: 296 points and 12 weeks give
// cells of 21 and a grid 171 high. At least one week is assumed, which keeps the division valid.
void paintCardGrid(QPainter& painter, const QRectF& rect,
                   const std::map<WallTime, std::int64_t>& perDay, int weeks)
{
    constexpr double kGap = 4;
    const int n = std::max(weeks, 1);
    const double cell = (rect.width() - kGap * (n - 1)) / n;
    const std::vector<history::CalendarWeek> columns = history::calendarWeeks(n);
    // Starts at 1 so that an empty map or zero counts cannot make gridCellColour divide by zero.
    // Days outside the shown weeks count towards the maximum too.
    std::int64_t largest = 1;
    for (const auto& [day, count] : perDay)
        largest = std::max(largest, count);
    const Calendar calendar = Calendar::current();
    // Read once, so that all cells are compared with the same moment even if midnight passes while
    // painting.
    const WallTime now = currentClock().wallTime();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int column = 0; column < int(columns.size()); ++column) {
        for (int row = 0; row < 7; ++row) {
            const std::optional<WallTime> day = columns[std::size_t(column)][std::size_t(row)];
            const bool today = day && calendar.isSameDay(*day, now);
            const std::optional<QColor> colour =
                gridCellColour(day, perDay, double(largest), today);
            if (!colour)
                continue;
            fillRounded(painter,
                        {rect.left() + column * (cell + kGap), rect.top() + row * (cell + kGap),
                         cell, cell},
                        0.26 * cell, *colour);
        }
    }
    painter.restore();
}

} // namespace quillon::ui::sharecard
