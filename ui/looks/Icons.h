#pragma once
// The interface's icons, drawn from code: 36 glyphs of up to four layers on a 20 × 20 grid whose
// central 15 × 15 square holds the picture, and one view that draws any of them at any size and
// colour, with a line width that follows the size and an optional selected look (a faint tint
// behind and accent dots in the brand colour).

#include "ui/looks/Palette.h"

#include <QPainterPath>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

namespace quillon::ui {

enum class Icon {
    home,
    insights,
    style,
    dictionary,
    settings,
    feedback,
    help,
    community,
    account,
    privacy,
    general,
    shortcuts,
    transcription,
    pointer,
    permissions,
    storage,
    about,
    search,
    copy,
    folder,
    more,
    close,
    check,
    plus,
    reset,
    enter,
    info,
    share,
    download,
    external,
    prev,
    next,
    gift,
    words,
    timeSaved,
    recordings
};

inline constexpr int kIconCount = 36;
const std::array<Icon, kIconCount>& allIcons();
QString rawValue(Icon icon);
// Case-sensitive: "timeSaved" is an icon, "timesaved" is none.
std::optional<Icon> iconFromRawValue(const QString& raw);

struct Glyph
{
    QPainterPath stroke;
    QPainterPath solid;
    QPainterPath dot;
    QPainterPath tint;
};
Glyph glyph(Icon icon);

// The grid path in a rectangle: the grid centre on the rectangle's centre, 15 units across its
// shorter side.
QPainterPath gridShape(const QPainterPath& path, const QRectF& rect);
// The stroke width at a size when none is given: max(0.078 × size, 1.2).
double iconLineWidth(double size);

struct IconLook
{
    // A glyph is drawn as it is in either direction; one that points the way the text reads (a
    // chevron on to the next) is drawn mirrored about its centre right to left.
    enum class Facing { asDrawn, mirrored };
    bool selected = false;
    std::optional<double> weight;
    Facing facing = Facing::asDrawn;
};
// How an icon that points the way the text reads faces in a layout of this direction.
inline IconLook::Facing readingFacing(Qt::LayoutDirection direction)
{
    return direction == Qt::RightToLeft ? IconLook::Facing::mirrored : IconLook::Facing::asDrawn;
}
// Draws a glyph's layers into the square `rect`, its line width following the square's size.
void drawGlyph(QPainter& painter, const Glyph& g, const QRectF& rect, const QColor& colour,
               IconLook look = {});
// Draws the icon into the square `rect`, in `colour` (the community icon keeps its own).
void drawIcon(QPainter& painter, Icon icon, const QRectF& rect, const QColor& colour, IconLook look,
              Appearance appearance);

class IconView : public QWidget
{
public:
    // The colour is looked up when the icon paints, in the appearance it is drawn in.
    IconView(Icon icon, double size, DynamicColor colour, IconLook look = {},
             QWidget* parent = nullptr);
    void setColour(DynamicColor colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    DynamicColor m_colour;
    IconLook m_look;
};

// Every icon: the page icons as the sidebar lists them, then all 36 at 18 and 40 points, plain
// and selected.
class IconGallery : public QWidget
{
public:
    explicit IconGallery(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillon::ui
