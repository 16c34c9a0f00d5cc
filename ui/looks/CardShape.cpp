#include "ui/looks/CardShape.h"

#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"

#include <QPainter>
#include <QPainterPath>

namespace quillon::ui {

namespace {

constexpr double kHoverFillOpacity = 0.5;

} // namespace

void paintCard(QWidget& widget, double radius, const QColor& fill, std::optional<QColor> border,
               double borderWidth)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = borderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget.rect()).adjusted(inset, inset, -inset, -inset), radius,
                         radius);
    painter.fillPath(shape, fill);
    if (border) {
        painter.setPen(QPen(*border, borderWidth));
        painter.drawPath(shape);
    }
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
