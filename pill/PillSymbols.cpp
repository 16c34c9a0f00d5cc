/*
 * Draws the pill's small symbols from plain shapes. drawNoticeIcon finds a symbol's name in a
 * table and calls the function beside it, which places its shapes through a GlyphBox around the
 * centre. Those functions leave pen and brush changed, and drawNoticeIcon saves and restores the
 * painter around them; drawCamera and drawCheckSymbol do so themselves. Marks inside a filled
 * shape are painted over it in a dark colour, so the order of the strokes matters throughout.
 */
#include "pill/PillSymbols.h"

#include "ui/looks/Icons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <iterator>

namespace quillon::pill {

namespace {

const QColor kSystemGreen = QColor(52, 199, 89);

} // namespace

// The size is the body's width, and the rest follows from it. At 12 the body is 12 by 8.4, from
// 3.6 above the centre to 4.8 below it.
void drawCamera(QPainter& painter, const QPointF& centre, double size, const QColor& color)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QRectF body(centre.x() - size / 2, centre.y() - size * 0.3, size, size * 0.7);
    painter.drawRoundedRect(body, size * 0.12, size * 0.12);
    // The hump starts 0.14 of the size above the body and is 0.16 high, so it reaches slightly
    // into the body and leaves no gap between them.
    painter.drawRect(
        QRectF(centre.x() - size * 0.18, body.top() - size * 0.14, size * 0.36, size * 0.16));
    // The lens is laid over the body, not cut out, and sits on the body's middle, which is a
    // little below the given centre.
    painter.setBrush(QColor(0, 0, 0, 200));
    painter.drawEllipse(QPointF(centre.x(), body.center().y()), size * 0.2, size * 0.2);
    painter.restore();
}

// Has a fixed size, a disc 15 across, unlike the camera.
void drawCheckSymbol(QPainter& painter, const QPointF& centre)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSystemGreen);
    painter.drawEllipse(centre, 7.5, 7.5);
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The y axis points down, so the second point is the tick's lowest: a short stroke down to it,
    // then a long one up to the right.
    painter.drawPolyline(QPolygonF(
        {centre + QPointF(-3.5, 0), centre + QPointF(-1, 2.5), centre + QPointF(3.5, -2.5)}));
    painter.restore();
}

namespace {

const QColor kGlyphInk = QColor::fromRgbF(1, 1, 1, 0.85f);
// What a filled symbol's inner marks are cut with: the pill's own black.
const QColor kGlyphCut = QColor::fromRgbF(0, 0, 0, 0.84f);
// The notice symbols fill a square of this side, like the 12-point system symbols they stand for.
constexpr double kGlyphSide = 13;

// The round cap also matters for drawPoint, which leaves a round dot as wide as the pen; the
// exclamation marks and the keyboard's keys rely on it.
QPen inkPen(double width, const QColor& colour = kGlyphInk)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The units of a glyph: points of the square around the centre, from -0.5 to 0.5 on each axis.
struct GlyphBox
{
    QPointF centre;
    // Turns glyph units into painter coordinates: (0.5, 0.42) lies 6.5 right of the centre and
    // 5.46 below it.
    QPointF at(double x, double y) const
    {
        return centre + QPointF(x * kGlyphSide, y * kGlyphSide);
    }
    // Here x and y are the top left corner, not the middle.
    QRectF rect(double x, double y, double width, double height) const
    {
        return {at(x, y), QSizeF(width * kGlyphSide, height * kGlyphSide)};
    }
};

void drawTriangleWarning(QPainter& painter, const GlyphBox& box)
{
    QPainterPath triangle;
    triangle.moveTo(box.at(0, -0.46));
    triangle.lineTo(box.at(0.5, 0.42));
    triangle.lineTo(box.at(-0.5, 0.42));
    triangle.closeSubpath();
    // Stroking the filled path with round joins softens its corners and widens it by 0.6 on every
    // side.
    painter.setPen(inkPen(1.2));
    painter.setBrush(kGlyphInk);
    painter.drawPath(triangle);
    painter.setPen(inkPen(1.4, kGlyphCut));
    painter.drawLine(box.at(0, -0.16), box.at(0, 0.12));
    painter.drawPoint(box.at(0, 0.29));
}

// The board runs from -0.38 to 0.5 and the clip from -0.5 to -0.3, so the clip straddles the
// board's upper edge and both together fill the square's height.
void drawClipboard(QPainter& painter, const GlyphBox& box)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(inkPen(1.1));
    painter.drawRoundedRect(box.rect(-0.36, -0.38, 0.72, 0.88), 1.6, 1.6);
    painter.setBrush(kGlyphInk);
    painter.drawRoundedRect(box.rect(-0.18, -0.5, 0.36, 0.2), 1, 1);
    painter.setPen(inkPen(1));
    for (const double y : {-0.08, 0.1, 0.28})
        painter.drawLine(box.at(-0.2, y), box.at(0.2, y));
}

void drawPersonWithBadge(QPainter& painter, const GlyphBox& box)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(inkPen(1.1));
    painter.drawEllipse(box.at(0, 0), 0.48 * kGlyphSide, 0.48 * kGlyphSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGlyphInk);
    painter.drawEllipse(box.at(0, -0.13), 0.15 * kGlyphSide, 0.15 * kGlyphSide);
    QPainterPath shoulders;
    // The curve peaks at y 0.13 while the head ends at 0.02, which keeps a gap between head and
    // shoulders. Closing the path gives the flat base.
    shoulders.moveTo(box.at(-0.3, 0.34));
    shoulders.cubicTo(box.at(-0.26, 0.06), box.at(0.26, 0.06), box.at(0.3, 0.34));
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    // The badge, a filled circle bearing an exclamation mark at the lower right.
    const QPointF badge = box.at(0.36, 0.34);
    // The brush is still the ink of the person, so the badge is filled with it; the dark outline
    // parts it from the ring behind. Its right edge reaches 0.58, a little outside the square.
    painter.setPen(inkPen(1.2, kGlyphCut));
    painter.drawEllipse(badge, 0.22 * kGlyphSide, 0.22 * kGlyphSide);
    // These offsets are in painter units, not in glyph units, and have to fit the badge's radius
    // of 2.86.
    painter.drawLine(badge + QPointF(0, -1.6), badge + QPointF(0, 0.4));
    painter.drawPoint(badge + QPointF(0, 1.8));
}

void drawUturnCircle(QPainter& painter, const GlyphBox& box)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGlyphInk);
    painter.drawEllipse(box.at(0, 0), 0.5 * kGlyphSide, 0.5 * kGlyphSide);
    QPainterPath turn;
    turn.moveTo(box.at(-0.2, -0.12));
    turn.lineTo(box.at(0.06, -0.12));
    turn.cubicTo(box.at(0.32, -0.12), box.at(0.32, 0.26), box.at(0.06, 0.26));
    turn.lineTo(box.at(-0.14, 0.26));
    // drawPath would fill even an open path, so the brush has to go before the bent line is
    // stroked.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(inkPen(1.4, kGlyphCut));
    painter.drawPath(turn);
    // The arrowhead's tip lies at the start of the upper run, pointing left.
    painter.drawPolyline(
        QPolygonF({box.at(-0.06, -0.27), box.at(-0.22, -0.12), box.at(-0.06, 0.03)}));
}

void drawPhotoOnRectangle(QPainter& painter, const GlyphBox& box)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(inkPen(1));
    painter.drawRoundedRect(box.rect(-0.34, -0.44, 0.84, 0.64), 1.5, 1.5);
    painter.setPen(inkPen(1.1));
    // The front photo is filled with the dark colour so that it covers the lines of the frame
    // behind it; it must therefore be drawn second.
    painter.setBrush(kGlyphCut);
    const QRectF photo = box.rect(-0.5, -0.26, 0.84, 0.7);
    painter.drawRoundedRect(photo, 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGlyphInk);
    painter.drawPolygon(QPolygonF({box.at(-0.42, 0.36), box.at(-0.2, 0.06), box.at(-0.04, 0.24),
                                   box.at(0.08, 0.12), box.at(0.26, 0.36)}));
    painter.drawEllipse(box.at(0.12, -0.09), 0.07 * kGlyphSide, 0.07 * kGlyphSide);
}

void drawMicrophone(QPainter& painter, const GlyphBox& box)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGlyphInk);
    const QRectF head = box.rect(-0.17, -0.5, 0.34, 0.62);
    // A corner radius of half the width makes the head a capsule.
    painter.drawRoundedRect(head, head.width() / 2, head.width() / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(inkPen(1.1));
    // drawArc counts sixteenths of a degree, anticlockwise from three o'clock: from 180 degrees
    // over another 180 is the lower half. The arc's lowest point is at 0.32, where the stem
    // begins.
    painter.drawArc(box.rect(-0.3, -0.24, 0.6, 0.56), 180 * 16, 180 * 16);
    painter.drawLine(box.at(0, 0.32), box.at(0, 0.46));
    painter.drawLine(box.at(-0.14, 0.46), box.at(0.14, 0.46));
}

void drawClosedBook(QPainter& painter, const GlyphBox& box)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGlyphInk);
    painter.drawRoundedRect(box.rect(-0.36, -0.48, 0.72, 0.96), 1.5, 1.5);
    painter.setPen(inkPen(1.1, kGlyphCut));
    painter.drawLine(box.at(-0.2, -0.44), box.at(-0.2, 0.44));
    // The zero is written 0.0 because both values in the braces must have one type.
    for (const double y : {-0.2, 0.0})
        painter.drawLine(box.at(-0.04, y), box.at(0.22, y));
}

void drawKeyboard(QPainter& painter, const GlyphBox& box)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(inkPen(1.1));
    painter.drawRoundedRect(box.rect(-0.5, -0.3, 1, 0.6), 1.8, 1.8);
    painter.setPen(inkPen(1.3));
    // Two rows of four dots for the keys, with the space bar as a line below.
    for (const double y : {-0.12, 0.03})
        for (const double x : {-0.3, -0.1, 0.1, 0.3})
            painter.drawPoint(box.at(x, y));
    painter.drawLine(box.at(-0.2, 0.17), box.at(0.2, 0.17));
}

using GlyphDrawer = void (*)(QPainter&, const GlyphBox&);

// A row of the table. The name is compared whole and the first match wins, so a new glyph needs
// its function above the table and a row with a name of its own.
struct NamedGlyph
{
    const char* symbol;
    GlyphDrawer draw;
};

// The symbols the notices name, each with an equivalent glyph.
constexpr NamedGlyph kNoticeGlyphs[] = {
    {"exclamationmark.triangle.fill", drawTriangleWarning},
    {"doc.on.clipboard", drawClipboard},
    {"person.crop.circle.badge.exclamationmark", drawPersonWithBadge},
    {"arrow.uturn.backward.circle.fill", drawUturnCircle},
    {"photo.on.rectangle", drawPhotoOnRectangle},
    {"mic.fill", drawMicrophone},
    {"text.book.closed.fill", drawClosedBook},
    {"keyboard", drawKeyboard},
};

} // namespace

void drawNoticeIcon(QPainter& painter, const QPointF& centre, const QString& symbol)
{
    // Any name beginning with "camera" takes this way, before the table is asked. drawCamera keeps
    // the painter's state itself, so returning before the save below leaves the saves balanced.
    if (symbol.startsWith(u"camera")) {
        drawCamera(painter, centre, 12, kGlyphInk);
        return;
    }
    // Covers the render hint as well as the pen and brush that the glyph functions leave changed.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto named = std::find_if(
        std::begin(kNoticeGlyphs), std::end(kNoticeGlyphs),
        [&symbol](const NamedGlyph& glyph) { return symbol == QLatin1String(glyph.symbol); });
    if (named != std::end(kNoticeGlyphs)) {
        named->draw(painter, GlyphBox{centre});
    } else {
        // A symbol without a glyph of its own: the interface's information icon.
        const QRectF square(centre - QPointF(kGlyphSide / 2, kGlyphSide / 2),
                            QSizeF(kGlyphSide, kGlyphSide));
        ui::drawIcon(painter, ui::Icon::info, square, kGlyphInk, {}, ui::Appearance::dark);
    }
    painter.restore();
}

} // namespace quillon::pill
