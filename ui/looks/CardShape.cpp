#include "ui/looks/CardShape.h"

#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillon::ui {

namespace {

constexpr double kHoverFillOpacity = 0.5;

} // namespace

void paintCard(QWidget& widget, double radius, const QColor& fill, std::optional<QColor> border,
               double borderWidth)
{
    paintCard(widget, widget.rect(), radius, fill, border, borderWidth);
}

void paintCard(QWidget& widget, const QRectF& box, double radius, const QColor& fill,
               std::optional<QColor> border, double borderWidth)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = borderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.fillPath(shape, fill);
    if (border) {
        painter.setPen(QPen(*border, borderWidth));
        painter.drawPath(shape);
    }
}

void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

void paintShadow(QPainter& painter, const QRectF& shape, double cornerRadius, const Shadow& shadow)
{
    // Nested copies of the shape, each a little wider and as faint as the others: their sum rises
    // evenly from nothing outside the edge to the full opacity inside it, as a blur does. No more
    // copies than the opacity has steps of an 8-bit alpha, so that none of them rounds to nothing.
    const int steps = std::max(1, qRound(255 * shadow.opacity));
    const int layers = std::clamp(int(std::ceil(2 * shadow.radius)), 1, steps);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(double(steps) / layers)));
    const QRectF dropped = shape.translated(0, shadow.drop);
    for (int layer = 0; layer < layers; ++layer) {
        const double spread = shadow.radius * (2.0 * (layer + 0.5) / layers - 1);
        const double radius = std::max(0.0, cornerRadius + spread);
        painter.drawRoundedRect(dropped.adjusted(-spread, -spread, spread, spread), radius, radius);
    }
    painter.restore();
}

int shadowReach(const Shadow& shadow)
{
    return int(std::ceil(shadow.radius + shadow.drop));
}

void Card::paintEvent(QPaintEvent*)
{
    paintCard(*this, m_radius, palette::kCard.in(*this), palette::kLine.in(*this));
}

void paintNavButton(QWidget& button, QPainter& painter, const NavButtonLook& look, Icon icon,
                    const QString& title, bool selected, double hover)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double fillOpacity = selected ? 1.0 : kHoverFillOpacity * hover;
    if (fillOpacity > 0) {
        QColor fill = palette::kFill.in(button);
        fill.setAlphaF(float(fillOpacity));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(button.rect()), look.radius, look.radius);
        painter.fillPath(shape, fill);
    }
    const QColor ink = palette::kInk.in(button);
    // The icon and then the title, from the leading edge; the icon alone, centred, where there
    // is no room for the beginning of a title.
    const QRectF whole(button.rect());
    const double titled = 2 * look.padding + look.iconFrame + look.spacing + 2 * look.titleSize;
    const bool iconAlone = button.width() < titled;
    const double iconLeft = iconAlone ? (button.width() - look.iconSize) / 2
                                      : look.padding + (look.iconFrame - look.iconSize) / 2;
    const QRectF iconRect =
        visualRect(button, whole,
                   QRectF(iconLeft, (button.height() - look.iconSize) / 2, look.iconSize,
                          look.iconSize));
    drawIcon(painter, icon, iconRect, ink, {.selected = selected, .weight = look.iconWeight},
             appearanceOf(button));
    if (iconAlone)
        return;
    const double textLeft = look.padding + look.iconFrame + look.spacing;
    const QRectF textRect =
        visualRect(button, whole,
                   QRectF(textLeft, 0, button.width() - textLeft - look.padding, button.height()));
    // A long title shrinks only as far as it must, to the look's share of its size at most (in
    // whole pixels, halves away from zero), then is cut.
    const QFont font =
        fittedFontDownTo(systemFont(look.titleSize, selected ? QFont::DemiBold : QFont::Normal),
                         title, textRect.width(), qRound(look.titleSize * look.shrinkTo));
    paintInDirectionOf(painter, button);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(textRect, visualAlignment(button, Qt::AlignVCenter | Qt::AlignLeading),
                     fittedText(font, title, textRect.width()));
}

} // namespace quillon::ui
