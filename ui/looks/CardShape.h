#pragma once
// The rounded cards of the main window's pages and the buttons of its navigation columns, drawn
// one way everywhere.

#include "ui/looks/Icons.h"
#include "ui/looks/Palette.h"

#include <QWidget>

#include <optional>

class QPainter;

namespace quillon::ui {

// A rounded rectangle over the widget, filled, with a border of `borderWidth` stroked inside it
// when a border colour is given.
void paintCard(QWidget& widget, double radius, const QColor& fill,
               std::optional<QColor> border = std::nullopt, double borderWidth = 1);
// The same over a part of the widget.
void paintCard(QWidget& widget, const QRectF& box, double radius, const QColor& fill,
               std::optional<QColor> border = std::nullopt, double borderWidth = 1);

// A rectangle with fully rounded ends (a circle where it is square), filled, with no border; the
// painter's pen and brush are left as they were.
void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& colour);

// A soft shadow of black under a rounded rectangle: `opacity` under the shape, fading to none
// over `radius` either side of its edge, moved `drop` down.
struct Shadow
{
    double opacity;
    double radius;
    double drop;
};
void paintShadow(QPainter& painter, const QRectF& shape, double cornerRadius, const Shadow& shadow);
// How far a shadow reaches past its shape's edge, on the side it falls towards.
int shadowReach(const Shadow& shadow);

// A card of the palette's card colour with a line border.
class Card : public QWidget
{
public:
    explicit Card(double radius, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
};

// The width a column of navigation buttons is given: its full one, or, in a window cut narrower
// than its designed minimum, the width of its icons, whose titles then show as tool tips.
enum class NavWidth { full, compact };

// A navigation button's look: the fill while selected (and half of it under the pointer), the
// icon in its frame, and the title on one line that shrinks before it is cut; a button too
// narrow for any of its title shows its icon alone, centred.
struct NavButtonLook
{
    double radius;
    double padding;
    double iconSize;
    double iconFrame;
    double iconWeight;
    double spacing;
    double titleSize;
    double shrinkTo;
};
void paintNavButton(QWidget& button, QPainter& painter, const NavButtonLook& look, Icon icon,
                    const QString& title, bool selected, double hover);

} // namespace quillon::ui
