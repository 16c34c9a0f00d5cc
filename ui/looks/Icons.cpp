/*
 * Describes each icon as vector paths in four layers on a small grid, and paints it at any size by
 * mapping those layers into a rectangle. drawIcon() settles the colour, takes the paths from
 * glyph() and hands them to drawGlyph(), which maps each layer through gridShape() before stroking
 * or filling it. The view widget keeps only its icon, colour and look, and builds the glyph anew
 * at each paint. Names are tied to icons by their position in a table. The gallery at the end lays
 * the icons out in titled rows and in plain grids, selected and unselected.
 */
#include "ui/looks/Icons.h"

#include "ui/looks/PaintTimeRole.h"
#include "ui/looks/SvgPath.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTransform>
#include <QVBoxLayout>

#include <cmath>
#include <mutex>

namespace quillon::ui {

namespace {

// Glyph coordinates are centred on 10, and 15 of their units fill the shorter side of the target,
// so 2.5 and 17.5 fall on its edges.
constexpr double kGridCentre = 10;
constexpr double kGridSpan = 15;
// The line grows with the icon until it would be too thin: below about 15.4 points (1.2 / 0.078)
// the minimum takes over.
constexpr double kLineWidthPerPoint = 0.078;
constexpr double kMinimumLineWidth = 1.2;
constexpr double kTintOpacity = 0.13;

// The program's own mark for the community link, in a 24-unit box: two figures side by side.
const char kCommunityLogo[] = "M8 5a3 3 0 1 0 0 6a3 3 0 1 0 0-6Z"
                              "M16 6a2.5 2.5 0 1 0 0 5a2.5 2.5 0 1 0 0-5Z"
                              "M2 19c0-3.3 2.7-6 6-6s6 2.7 6 6v1H2Z"
                              "m13 1v-1c0-1.6-.5-3-1.4-4.2c.4-.2.9-.3 1.4-.3c2.8 0 5 2.2 5 5v.5Z";

using Points = std::initializer_list<QPointF>;

// Needs at least one point, as the first is read unconditionally. Each call starts a subpath of
// its own, so lines added one after another are not joined.
void addLines(QPainterPath& path, Points points)
{
    auto it = points.begin();
    path.moveTo(*it);
    for (++it; it != points.end(); ++it)
        path.lineTo(*it);
}

void addCircle(QPainterPath& path, double cx, double cy, double r)
{
    path.addEllipse(QRectF(cx - r, cy - r, 2 * r, 2 * r));
}

void addRounded(QPainterPath& path, double x, double y, double w, double h, double r)
{
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
}

void addOutline(QPainterPath& path, const char* data)
{
    path.addPath(parseSvgPath(QString::fromLatin1(data)));
}

const char kHouse[] = "M 4.6 8.7 L 10 4.1 L 15.4 8.7 L 15.4 14.2 Q 15.4 16.4 13.2 16.4 L 6.8 16.4 "
                      "Q 4.6 16.4 4.6 14.2 Z";
const char kNib[] = "M 10 16.9 L 5.5 10.4 Q 5 8.4 6.6 7.2 L 8.1 3.6 L 11.9 3.6 L 13.4 7.2 Q 15 8.4 "
                    "14.5 10.4 Z";
const char kTag[] = "M 9.4 3.4 L 14.4 3.4 Q 16.6 3.4 16.6 5.6 L 16.6 10.4 Q 16.6 11.4 15.9 12.1 L "
                    "11.3 16.7 Q 10 18 8.7 16.7 L 3.3 11.3 Q 2 10 3.3 8.7 L 7.7 4.1 Q 8.4 3.4 9.4 "
                    "3.4 Z";
const char kFeedbackBubble[] = "M 7.2 3.9 L 12.8 3.9 Q 16.6 3.9 16.6 7.7 L 16.6 10.1 Q 16.6 13.9 "
                               "12.8 13.9 L 9.6 13.9 L 6.3 16.6 L 6.7 13.85 Q 3.4 13.7 3.4 10.1 L "
                               "3.4 7.7 Q 3.4 3.9 7.2 3.9 Z";
const char kQuestion[] =
    "M 7.9 8.1 Q 7.9 5.9 10 5.9 Q 12.1 5.9 12.1 7.9 Q 12.1 9.1 10.8 9.7 Q 10 10.1 10 11";
const char kShoulders[] = "M 4.3 16.4 C 4.6 13.3 6.9 11.7 10 11.7 C 13.1 11.7 15.4 13.3 15.7 16.4";
const char kShield[] =
    "M 10 3.3 L 15.4 5.3 L 15.4 9.6 Q 15.4 14.6 10 16.8 Q 4.6 14.6 4.6 9.6 L 4.6 5.3 Z";
const char kPointer[] = "M 4.6 4.2 L 4.6 15.4 L 7.6 12.6 L 9.7 16.8 L 11.6 15.9 L 9.5 11.7 L 13.6 "
                        "11.5 Z";
const char kBackSheet[] = "M 6.8 6.4 L 6.8 6 Q 6.8 3.6 9.2 3.6 L 14 3.6 Q 16.4 3.6 16.4 6 L 16.4 "
                          "10.8 Q 16.4 13.2 14 13.2 L 13.6 13.2";
const char kFolder[] = "M 3.4 6.3 Q 3.4 4.2 5.5 4.2 L 7.9 4.2 L 9.7 6 L 14.5 6 Q 16.6 6 16.6 8.1 L "
                       "16.6 13.7 Q 16.6 15.8 14.5 15.8 L 5.5 15.8 Q 3.4 15.8 3.4 13.7 Z";
const char kReturn[] = "M 15.4 4.6 L 15.4 9.8 Q 15.4 12 13.2 12 L 4.8 12";
const char kShareTray[] = "M 7.4 8.2 L 6.4 8.2 Q 4.4 8.2 4.4 10.2 L 4.4 14.6 Q 4.4 16.6 6.4 16.6 L "
                          "13.6 16.6 Q 15.6 16.6 15.6 14.6 L 15.6 10.2 Q 15.6 8.2 13.6 8.2 L 12.6 "
                          "8.2";
const char kDownloadTray[] =
    "M 4.2 12.6 L 4.2 14.4 Q 4.2 16.4 6.2 16.4 L 13.8 16.4 Q 15.8 16.4 15.8 14.4 L 15.8 12.6";
const char kExternalBox[] = "M 8.6 5.6 L 6.4 5.6 Q 4.4 5.6 4.4 7.6 L 4.4 13.6 Q 4.4 15.6 6.4 15.6 "
                            "L 12.4 15.6 Q 14.4 15.6 14.4 13.6 L 14.4 11.4";
const char kBow[] = "M 10 6.8 C 8.4 6.8 6.3 6.5 6.3 4.9 C 6.3 3 9 3.4 10 6.8 C 11 3.4 13.7 3 13.7 "
                    "4.9 C 13.7 6.5 11.6 6.8 10 6.8";
const char kWordsBubble[] = "M 5.6 3.8 L 14.4 3.8 Q 16.6 3.8 16.6 6 L 16.6 11.4 Q 16.6 13.6 14.4 "
                            "13.6 L 8.4 13.6 L 5 16.4 L 5.2 13.6 Q 3.4 13.6 3.4 11.4 L 3.4 6 Q 3.4 "
                            "3.8 5.6 3.8 Z";

// The reset arc: a polyline on its circle from 205° down to -82°, and the arrowhead at -86°.
void addReset(QPainterPath& path)
{
    // The y axis points down, so angles grow clockwise on screen: 0° is at the right and 90° at
    // the bottom. The arc, whose angles fall, therefore runs anticlockwise.
    const auto on = [](double degrees) {
        const double a = degrees * M_PI / 180;
        return QPointF(10 + 5.6 * std::cos(a), 10.6 + 5.6 * std::sin(a));
    };
    path.moveTo(on(205));
    // Steps of 7° from 198 land exactly on -82, so a changed step or start can leave the arc short
    // of its arrowhead.
    for (int degrees = 198; degrees >= -82; degrees -= 7)
        path.lineTo(on(degrees));
    // Both arms reach 2.3 to the right of the tip, so the head points left, the way the arc is
    // travelling when it arrives at the top.
    const QPointF tip = on(-86);
    addLines(path, {tip + QPointF(2.3, -2.3), tip, tip + QPointF(2.3, 2.3)});
}

const QPainterPath& communityLogo()
{
    static const QPainterPath logo = [] {
        // Brings the 24-unit box onto the glyph grid: its centre goes to 12 × 0.62 + 2.56 = 10,
        // and its edges to 2.56 and 17.44, just inside the span. The result is parsed once and
        // kept for later calls.
        return QTransform(0.62, 0, 0, 0.62, 2.56, 2.56)
            .map(parseSvgPath(QString::fromLatin1(kCommunityLogo)));
    }();
    return logo;
}

} // namespace

void drawGlyph(QPainter& painter, const Glyph& g, const QRectF& rect, const QColor& colour,
               IconLook look)
{
    const double size = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Flips about the rectangle's own centre, so the glyph stays in its place: with the centre at
    // x = 10, a point at 4 goes to 16. The transform is undone by restore().
    if (look.facing == IconLook::Facing::mirrored) {
        painter.translate(rect.center());
        painter.scale(-1, 1);
        painter.translate(-rect.center());
    }
    // The tint keeps to the colour's own alpha: a colour at 0.5 gives a tint at 0.065. Unselected,
    // it is fully clear and the fill leaves no mark.
    QColor tint = colour;
    tint.setAlphaF(look.selected ? float(kTintOpacity * colour.alphaF()) : 0.0f);
    painter.fillPath(gridShape(g.tint, rect), tint);
    // The paths are mapped to the rectangle before they are stroked, so this width is in the
    // painter's units and a given weight is not scaled with the icon. The layers are painted from
    // the bottom up: tint, stroke, solid, dot.
    QPen pen(colour, look.weight.value_or(iconLineWidth(size)), Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.strokePath(gridShape(g.stroke, rect), pen);
    painter.fillPath(gridShape(g.solid, rect), colour);
    // Besides the tint, this is the only thing selection changes: the dot takes the brand colour
    // and the other layers keep the icon's.
    painter.fillPath(gridShape(g.dot, rect), look.selected ? palette::brand() : colour);
    painter.restore();
}

const std::array<Icon, kIconCount>& allIcons()
{
    static const std::array<Icon, kIconCount> icons = [] {
        std::array<Icon, kIconCount> all{};
        // Relies on the enumerators being numbered from 0 without gaps, as each index is cast
        // straight to an icon.
        for (int i = 0; i < kIconCount; ++i)
            all[std::size_t(i)] = Icon(i);
        return all;
    }();
    return icons;
}

QString rawValue(Icon icon)
{
    // Indexed by the enumerator's number, so the order here must follow the enumeration. A name
    // too many does not compile, but one too few leaves a null entry at the end, and two swapped
    // names go unnoticed.
    static const char* const names[kIconCount] = {
        "home",          "insights",  "style",       "dictionary", "settings",  "feedback",
        "help",          "community", "account",     "privacy",    "general",   "shortcuts",
        "transcription", "pointer",   "permissions", "storage",    "about",     "search",
        "copy",          "folder",    "more",        "close",      "check",     "plus",
        "reset",         "enter",     "info",        "share",      "download",  "external",
        "prev",          "next",      "gift",        "words",      "timeSaved", "recordings"};
    return QString::fromLatin1(names[int(icon)]);
}

std::optional<Icon> iconFromRawValue(const QString& raw)
{
    // An exact, case-sensitive match: "timesaved" does not find "timeSaved".
    for (Icon icon : allIcons())
        if (rawValue(icon) == raw)
            return icon;
    return std::nullopt;
}

Glyph glyph(Icon icon)
{
    Glyph g;
    // Each case fills some of four layers: `stroke` is drawn as lines, `solid` is filled in the
    // icon's colour, `dot` is the accent, and `tint` is the area shaded while selected. Without a
    // default, a value that has no case gives an empty glyph, which paints nothing.
    switch (icon) {
    case Icon::home:
        addOutline(g.stroke, kHouse);
        addCircle(g.dot, 10, 12.1, 1.75);
        addOutline(g.tint, kHouse);
        break;
    case Icon::insights:
        addLines(g.stroke, {{3.6, 14.6}, {7.3, 10.4}, {10.5, 12.6}, {14.6, 6.8}});
        addLines(g.stroke, {{3.6, 17}, {16.4, 17}});
        addCircle(g.dot, 14.6, 6.8, 1.9);
        // The chart line is open, so the tint repeats its four points and then drops to the
        // baseline at 17 to enclose the area below.
        addLines(g.tint,
                 {{3.6, 14.6}, {7.3, 10.4}, {10.5, 12.6}, {14.6, 6.8}, {14.6, 17}, {3.6, 17}});
        g.tint.closeSubpath();
        break;
    case Icon::style:
        addOutline(g.stroke, kNib);
        addLines(g.stroke, {{10, 16.9}, {10, 12}});
        addCircle(g.dot, 10, 10.1, 1.5);
        addOutline(g.tint, kNib);
        break;
    case Icon::dictionary: {
        // Shrinks the tag about the grid's centre, as 10 × 0.88 + 1.2 = 10. All three layers must
        // go through it, or the hole would shift against the tag. The line width is unaffected,
        // since only the paths are scaled.
        const QTransform smaller(0.88, 0, 0, 0.88, 1.2, 1.2);
        QPainterPath tag;
        addOutline(tag, kTag);
        QPainterPath hole;
        addCircle(hole, 12.9, 7.1, 1.5);
        g.stroke = smaller.map(tag);
        g.dot = smaller.map(hole);
        g.tint = smaller.map(tag);
        break;
    }
    case Icon::settings:
        // The lines stop where the knobs begin: the upper gap, 10.1 to 14.7, is 12.4 ± 2.3, and
        // the lower one, 5.3 to 9.9, is 7.6 ± 2.3. Moving or resizing a knob means moving the line
        // ends with it.
        addLines(g.stroke, {{3.6, 6.8}, {10.1, 6.8}});
        addLines(g.stroke, {{14.7, 6.8}, {16.4, 6.8}});
        addCircle(g.stroke, 12.4, 6.8, 2.3);
        addLines(g.stroke, {{3.6, 13.2}, {5.3, 13.2}});
        addLines(g.stroke, {{9.9, 13.2}, {16.4, 13.2}});
        addCircle(g.dot, 7.6, 13.2, 2.3);
        break;
    case Icon::feedback:
        addOutline(g.stroke, kFeedbackBubble);
        addLines(g.stroke, {{6.9, 8.9}, {9.9, 8.9}});
        addCircle(g.dot, 12.9, 8.9, 1.4);
        addOutline(g.tint, kFeedbackBubble);
        break;
    case Icon::help:
        addCircle(g.stroke, 10, 10, 6.9);
        addOutline(g.stroke, kQuestion);
        addCircle(g.dot, 10, 13.7, 1.15);
        addCircle(g.tint, 10, 10, 6.9);
        break;
    case Icon::community:
        // With only a solid layer, this icon looks the same whether selected or not, and a line
        // weight has no effect on it.
        g.solid = communityLogo();
        break;
    case Icon::account:
        addOutline(g.stroke, kShoulders);
        addCircle(g.stroke, 10, 7, 2.9);
        // Only the head is tinted; the shoulders are an open curve.
        addCircle(g.tint, 10, 7, 2.9);
        break;
    case Icon::privacy:
        addOutline(g.stroke, kShield);
        addLines(g.stroke, {{7.5, 10.1}, {9.3, 11.9}, {12.6, 8.4}});
        addOutline(g.tint, kShield);
        break;
    case Icon::general:
        addRounded(g.stroke, 2.8, 5.7, 14.4, 8.6, 4.3);
        addCircle(g.dot, 12.9, 10, 2.3);
        addRounded(g.tint, 2.8, 5.7, 14.4, 8.6, 4.3);
        break;
    case Icon::shortcuts:
        addRounded(g.stroke, 2.6, 5, 14.8, 10, 2.8);
        addLines(g.stroke, {{8.3, 12}, {14.4, 12}});
        for (double x : {5.6, 8.4, 11.6, 14.4})
            addCircle(g.solid, x, 8.4, 0.8);
        addCircle(g.dot, 5.6, 12, 1.3);
        addRounded(g.tint, 2.6, 5, 14.8, 10, 2.8);
        break;
    case Icon::transcription:
        addLines(g.stroke, {{3.6, 5.6}, {16.4, 5.6}});
        addLines(g.stroke, {{3.6, 10}, {16.4, 10}});
        addLines(g.stroke, {{3.6, 14.4}, {10.4, 14.4}});
        addCircle(g.dot, 13.9, 14.4, 1.55);
        break;
    case Icon::pointer:
        addOutline(g.stroke, kPointer);
        addCircle(g.dot, 14.9, 5.2, 1.6);
        addOutline(g.tint, kPointer);
        break;
    case Icon::permissions:
        addOutline(g.stroke, kShield);
        addLines(g.stroke, {{10, 10.7}, {10, 12.4}});
        addCircle(g.dot, 10, 9, 1.5);
        addOutline(g.tint, kShield);
        break;
    case Icon::storage:
        addRounded(g.stroke, 3.6, 4, 12.8, 5.3, 2.3);
        addRounded(g.stroke, 3.6, 10.7, 12.8, 5.3, 2.3);
        // The two lights differ only in their layer: the upper one turns to the brand colour when
        // selected, while the lower one keeps the icon's.
        addCircle(g.solid, 13.3, 13.35, 1);
        addCircle(g.dot, 13.3, 6.65, 1);
        addRounded(g.tint, 3.6, 4, 12.8, 5.3, 2.3);
        addRounded(g.tint, 3.6, 10.7, 12.8, 5.3, 2.3);
        break;
    case Icon::about:
        addCircle(g.stroke, 10, 10, 6.9);
        addLines(g.stroke, {{10, 9.3}, {10, 13.6}});
        addCircle(g.dot, 10, 6.6, 1.15);
        addCircle(g.tint, 10, 10, 6.9);
        break;
    // From here to `next` the glyphs have neither dot nor tint, so selecting them changes nothing
    // in drawGlyph(); a caller has to show it by the colour it passes.
    case Icon::search:
        addCircle(g.stroke, 8.9, 8.9, 5);
        addLines(g.stroke, {{12.6, 12.6}, {16.2, 16.2}});
        break;
    case Icon::copy:
        addRounded(g.stroke, 3.6, 6.8, 9.6, 9.6, 2.4);
        // Strokes do not hide one another, so the back sheet is an open outline that leaves out
        // what the front one covers: it starts just above the front's top edge at 6.8 and ends
        // just right of its edge at 13.2.
        addOutline(g.stroke, kBackSheet);
        break;
    case Icon::folder:
        addOutline(g.stroke, kFolder);
        break;
    case Icon::more:
        for (double x : {4.8, 10.0, 15.2})
            addCircle(g.solid, x, 10, 1.3);
        break;
    case Icon::close:
        addLines(g.stroke, {{5.6, 5.6}, {14.4, 14.4}});
        addLines(g.stroke, {{14.4, 5.6}, {5.6, 14.4}});
        break;
    case Icon::check:
        addLines(g.stroke, {{4.6, 10.4}, {8.3, 14.1}, {15.4, 6.2}});
        break;
    case Icon::plus:
        addLines(g.stroke, {{10, 4.4}, {10, 15.6}});
        addLines(g.stroke, {{4.4, 10}, {15.6, 10}});
        break;
    case Icon::reset:
        addReset(g.stroke);
        break;
    case Icon::enter:
        addOutline(g.stroke, kReturn);
        addLines(g.stroke, {{8, 8.8}, {4.8, 12}, {8, 15.2}});
        break;
    case Icon::info:
        addCircle(g.stroke, 10, 10, 7);
        addLines(g.stroke, {{10, 9.3}, {10, 13.6}});
        // The point of the i is solid here, where `about` has it as a dot, so it keeps the icon's
        // colour when selected.
        addCircle(g.solid, 10, 6.6, 1.15);
        break;
    case Icon::share:
        addOutline(g.stroke, kShareTray);
        addLines(g.stroke, {{10, 3.2}, {10, 11.6}});
        addLines(g.stroke, {{7.3, 5.9}, {10, 3.2}, {12.7, 5.9}});
        break;
    case Icon::download:
        addLines(g.stroke, {{10, 3.6}, {10, 12.2}});
        addLines(g.stroke, {{6.8, 9}, {10, 12.2}, {13.2, 9}});
        addOutline(g.stroke, kDownloadTray);
        break;
    case Icon::external:
        addLines(g.stroke, {{9, 11}, {15.4, 4.6}});
        addLines(g.stroke, {{10.6, 4.6}, {15.4, 4.6}, {15.4, 9.4}});
        addOutline(g.stroke, kExternalBox);
        break;
    case Icon::prev:
        addLines(g.stroke, {{12.2, 4.6}, {6.8, 10}, {12.2, 15.4}});
        break;
    case Icon::next:
        // `prev` mirrored about 10: 12.2 and 6.8 become 7.8 and 13.2.
        addLines(g.stroke, {{7.8, 4.6}, {13.2, 10}, {7.8, 15.4}});
        break;
    case Icon::gift:
        addRounded(g.stroke, 4.4, 9.4, 11.2, 7.2, 1.6);
        addRounded(g.stroke, 3.4, 6.8, 13.2, 2.6, 1.2);
        addLines(g.stroke, {{10, 9.4}, {10, 16.6}});
        addOutline(g.stroke, kBow);
        addCircle(g.dot, 10, 6.8, 1.45);
        addRounded(g.tint, 4.4, 9.4, 11.2, 7.2, 1.6);
        break;
    case Icon::words:
        addOutline(g.stroke, kWordsBubble);
        addLines(g.stroke, {{6.6, 7.4}, {13.4, 7.4}});
        addLines(g.stroke, {{6.6, 10.2}, {10.2, 10.2}});
        addCircle(g.dot, 12.6, 10.2, 1.1);
        addOutline(g.tint, kWordsBubble);
        break;
    case Icon::timeSaved:
        // The face is centred at 11, not 10, to leave room for the crown: its top edge is at 5,
        // where the stem from 3.4 ends.
        addCircle(g.stroke, 10, 11, 6);
        addLines(g.stroke, {{8.4, 3.4}, {11.6, 3.4}});
        addLines(g.stroke, {{10, 3.4}, {10, 5}});
        addLines(g.stroke, {{10, 11}, {12.8, 8.2}});
        addLines(g.stroke, {{15, 5.6}, {15.9, 6.5}});
        addCircle(g.dot, 10, 11, 1.35);
        addCircle(g.tint, 10, 11, 6);
        break;
    case Icon::recordings:
        addCircle(g.stroke, 10, 10, 6.4);
        addCircle(g.dot, 10, 10, 3);
        addCircle(g.tint, 10, 10, 6.4);
        break;
    }
    return g;
}

QPainterPath gridShape(const QPainterPath& path, const QRectF& rect)
{
    // One scale serves both axes, so the glyph keeps its proportions and is centred along the
    // longer side. In a 30 by 40 rectangle at the origin the scale is 2 and the shift (-5, 0),
    // which puts the grid's centre at (15, 20).
    const double u = std::min(rect.width(), rect.height()) / kGridSpan;
    const QPointF centre = rect.center();
    return QTransform(u, 0, 0, u, centre.x() - kGridCentre * u, centre.y() - kGridCentre * u)
        .map(path);
}

double iconLineWidth(double size)
{
    // A size of 21 gives 1.638; a size of 12 would give 0.936 and gets 1.2.
    return std::max(size * kLineWidthPerPoint, kMinimumLineWidth);
}

void drawIcon(QPainter& painter, Icon icon, const QRectF& rect, const QColor& colour, IconLook look,
              Appearance appearance)
{
    // The community icon has a colour of its own and ignores the one passed in. This choice is
    // made only here, so a direct call to drawGlyph() paints in whatever colour it is given.
    const QColor used =
        icon == Icon::community ? palette::kCommunityGlyph.resolve(appearance) : colour;
    drawGlyph(painter, glyph(icon), rect, used, look);
}

IconView::IconView(Icon icon, double size, DynamicColor colour, IconLook look, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_colour(colour)
    , m_look(look)
{
    // Rounded to whole pixels, and the icon is later drawn to the widget's rectangle, so a size of
    // 18.5 is painted at 19.
    setFixedSize(int(std::lround(size)), int(std::lround(size)));
    setAttribute(Qt::WA_TranslucentBackground);
}

void IconView::setColour(DynamicColor colour)
{
    m_colour = colour;
    update();
}

void IconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Resolved at each paint, so after a change of appearance a repaint is enough and the colour
    // need not be set again.
    const Appearance appearance = appearanceOf(*this);
    drawIcon(painter, m_icon, QRectF(rect()), m_colour.resolve(appearance), m_look, appearance);
}

// The gallery.

namespace {

constexpr double kRowIconSize = 21;
// Slightly lighter than the 1.638 that iconLineWidth() gives at this size.
constexpr double kRowIconWeight = 1.45;

class GalleryRow : public QWidget
{
public:
    GalleryRow(Icon icon, bool selected, QWidget* parent)
        : QWidget(parent)
        , m_selected(selected)
    {
        setFixedSize(200, 44);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(14, 0, 14, 0);
        line->setSpacing(13);
        const DynamicColor colour = selected ? palette::kInk : palette::kInkSecondary;
        line->addWidget(new IconView(icon, kRowIconSize, colour,
                                     {.selected = selected, .weight = kRowIconWeight}, this));
        auto* name = new QLabel(rawValue(icon), this);
        QFont font = name->font();
        font.setPixelSize(15);
        font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        name->setFont(font);
        line->addWidget(name);
        line->addStretch();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An unselected row paints no background, so the gallery's own fill shows behind it.
        if (!m_selected)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kFill.in(*this));
        painter.drawRoundedRect(QRectF(rect()), 11, 11);
    }

private:
    bool m_selected;
};

// At most one row per distinct icon is highlighted; if `selected` is not in the list, none is. The
// stretch at the end keeps the rows together at the top when the column is given more height.
QWidget* column(std::initializer_list<Icon> icons, Icon selected, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    for (Icon icon : icons)
        stack->addWidget(new GalleryRow(icon, icon == selected, widget));
    stack->addStretch();
    return widget;
}

// Every icon at a size, `perRow` to a row, so that the gallery holds in its preview's window.
QWidget* iconLines(double size, bool selected, int perRow, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    const int spacing = size >= 30 ? 22 : 18;
    grid->setHorizontalSpacing(spacing);
    grid->setVerticalSpacing(spacing);
    const DynamicColor colour = selected ? palette::kInk : palette::kInkSecondary;
    int index = 0;
    for (Icon icon : allIcons()) {
        // Fills the grid row by row: at 12 to a row, index 13 goes to row 1, column 1, both
        // counted from 0.
        grid->addWidget(new IconView(icon, size, colour, {.selected = selected}, widget),
                        index / perRow, index % perRow);
        ++index;
    }
    // The empty column after the last icon takes the spare width, so the icons keep their spacing
    // and stay at the left.
    grid->setColumnStretch(perRow, 1);
    return widget;
}

// At 18 points with gaps of 18, twelve icons take 12 × 18 + 11 × 18 = 414. At 40 points with gaps
// of 22, eighteen take 18 × 40 + 17 × 22 = 1094, which with the two margins of 32 makes the
// gallery at least 1158 wide.
constexpr int kSmallPerRow = 12;
constexpr int kLargePerRow = 18;

} // namespace

IconGallery::IconGallery(QWidget* parent)
    : QWidget(parent)
{
    // The names' ink is taken as the gallery paints, before its rows do.
    keepRole(*this, QPalette::WindowText, palette::kInk);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(26);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(40);
    columns->addWidget(column({Icon::home, Icon::insights, Icon::style, Icon::dictionary,
                               Icon::settings, Icon::community, Icon::feedback, Icon::help},
                              Icon::home, this),
                       0, Qt::AlignTop);
    columns->addWidget(
        column({Icon::account, Icon::privacy, Icon::general, Icon::shortcuts, Icon::transcription,
                Icon::pointer, Icon::permissions, Icon::storage, Icon::about},
               Icon::shortcuts, this),
        0, Qt::AlignTop);
    // The small icons beside the columns and the large ones under them: all of it within the
    // preview's window.
    const auto lines = [this](double size, int perRow) {
        // Created without a parent, so the caller must add it to another layout, which takes it
        // over. The grids inside already belong to the gallery.
        auto* sized = new QVBoxLayout;
        sized->setSpacing(14);
        sized->addWidget(iconLines(size, false, perRow, this));
        sized->addWidget(iconLines(size, true, perRow, this));
        return sized;
    };
    auto* small = lines(18, kSmallPerRow);
    // The small grids are far lower than the columns beside them, whose nine rows alone take 9 ×
    // 44 + 8 × 2 = 412; the stretch takes up the difference and keeps the grids at the top.
    small->addStretch();
    columns->addLayout(small);
    columns->addStretch();
    stack->addLayout(columns);
    stack->addLayout(lines(40, kLargePerRow));
    stack->addStretch();
}

void IconGallery::paintEvent(QPaintEvent*)
{
    // Qt paints a parent before its children, so this fill lies behind the rows and icons. The
    // painter is a temporary and ends with the statement.
    QPainter(this).fillRect(rect(), palette::kSidebar.in(*this));
}

} // namespace quillon::ui
