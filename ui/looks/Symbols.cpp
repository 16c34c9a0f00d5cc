/*
 * Builds each symbol as a Glyph, one path to stroke and one to fill, in units of a 20 by 20 grid,
 * and paints it. glyph() assembles the paths from SVG strings, tables of points or literal shapes,
 * and drawSymbol() passes the result to drawGlyph() with a rectangle and a colour. SymbolView
 * keeps just the symbol and the dynamic colour, so the glyph is built again at every paint.
 */
#include "ui/looks/Symbols.h"

#include "ui/looks/SvgPath.h"

#include <QLineF>
#include <QPainter>

#include <cmath>

namespace quillon::ui {

namespace {

const char kShield[] =
    "M 10 3.3 L 15.4 5.3 L 15.4 9.6 Q 15.4 14.6 10 16.8 Q 4.6 14.6 4.6 9.6 L 4.6 5.3 Z";
const char kShackle[] = "M 8.6 9.6 L 8.6 8.6 Q 8.6 7 10 7 Q 11.4 7 11.4 8.6 L 11.4 9.6";

// The bars of the waveform: their centres across and their heights, all about the middle line.
constexpr QPointF kWaveBars[] = {{3.8, 2.4},  {6.3, 6.4},   {8.8, 10.6},
                                 {11.2, 7.4}, {13.7, 11.8}, {16.2, 4.6}};

// A hand raised with its palm to the viewer: four fingers up, the thumb out to the side.
QPainterPath raisedHand()
{
    QPainterPath hand;
    hand.addRoundedRect(QRectF(5.4, 8.6, 9.2, 8.6), 3.4, 3.4);
    constexpr struct
    {
        double x;
        double top;
    } kFingers[] = {{5.4, 5.6}, {7.8, 3.4}, {10.2, 3.0}, {12.6, 4.4}};
    // The height 11 - top makes every finger end at y = 11, inside the palm that begins at 8.6: a
    // top of 3.0 gives a height of 8.0.
    for (const auto& finger : kFingers)
        hand.addRoundedRect(QRectF(finger.x, finger.top, 2.0, 11 - finger.top), 1.0, 1.0);
    // The thumb is laid out around the origin because the rotation turns about that point. The
    // transform rotates it first and only then moves it to (4.6, 12.6).
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-1.0, -4.6, 2.0, 5.6), 1.0, 1.0);
    hand.addPath(QTransform().translate(4.6, 12.6).rotate(-38).map(thumb));
    // Merges the overlapping palm, fingers and thumb into one outline; without this the stroked
    // hand would show the edges where they cross.
    return hand.simplified();
}

// The arrow pointer from its tip, and the short rays around the tip where it clicks.
const char kClickArrow[] =
    "M 8.4 8.4 L 8.4 17.4 L 10.6 15.2 L 12.2 18.6 L 13.9 17.8 L 12.3 14.4 L 15.4 14.4 Z";
constexpr QLineF kClickRays[] = {{8.4, 5.6, 8.4, 2.6},
                                 {6.4, 6.4, 4.3, 4.3},
                                 {5.6, 8.4, 2.6, 8.4},
                                 {10.6, 6.2, 12.7, 4.1},
                                 {6.2, 10.6, 4.1, 12.7}};
// A capital A and, beside it, the text pointer with its serifs.
const char kLetterA[] = "M 2.8 16 L 7.4 4 L 12 16 M 4.5 11.8 L 10.3 11.8";
const char kIBeam[] = "M 15.8 3.6 L 15.8 16.4 M 13.9 3.6 L 17.7 3.6 M 13.9 16.4 L 17.7 16.4";

} // namespace

Glyph glyph(Symbol symbol)
{
    Glyph g;
    switch (symbol) {
    case Symbol::waveform:
        // A bar reaches half its height to either side of y = 10, so the first, 2.4 high, runs
        // from 8.8 to 11.2.
        for (const QPointF& bar : kWaveBars) {
            g.stroke.moveTo(bar.x(), 10 - bar.y() / 2);
            g.stroke.lineTo(bar.x(), 10 + bar.y() / 2);
        }
        break;
    case Symbol::raisedHand:
        g.stroke = raisedHand();
        break;
    case Symbol::raisedHandFilled:
        g.solid = raisedHand();
        break;
    case Symbol::lockShield:
        g.stroke.addPath(parseSvgPath(QString::fromLatin1(kShield)));
        g.stroke.addPath(parseSvgPath(QString::fromLatin1(kShackle)));
        // The lock's body starts at 9.4, just above the shackle's ends at 9.6, so no gap shows
        // between them.
        g.solid.addRoundedRect(QRectF(7.6, 9.4, 4.8, 3.8), 0.8, 0.8);
        break;
    case Symbol::boltFilled:
        // addPolygon does not close its subpath, so the last point repeats the first.
        g.solid.addPolygon(QPolygonF({QPointF(11.6, 2.2), QPointF(4.4, 11.4), QPointF(9.4, 11.4),
                                      QPointF(8.4, 17.8), QPointF(15.6, 8.6), QPointF(10.6, 8.6),
                                      QPointF(11.6, 2.2)}));
        break;
    case Symbol::cursorArrowRays:
        g.stroke.addPath(parseSvgPath(QString::fromLatin1(kClickArrow)));
        for (const QLineF& ray : kClickRays) {
            g.stroke.moveTo(ray.p1());
            g.stroke.lineTo(ray.p2());
        }
        break;
    case Symbol::characterCursorIBeam:
        g.stroke.addPath(parseSvgPath(QString::fromLatin1(kLetterA)));
        g.stroke.addPath(parseSvgPath(QString::fromLatin1(kIBeam)));
        break;
    case Symbol::sliders:
        for (const QPointF knob : {QPointF(7, 5.6), QPointF(13, 10), QPointF(9, 14.4)}) {
            g.stroke.moveTo(3.8, knob.y());
            g.stroke.lineTo(16.2, knob.y());
            g.solid.addEllipse(knob, 1.9, 1.9);
        }
        break;
    }
    return g;
}

void drawSymbol(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& colour)
{
    drawGlyph(painter, glyph(symbol), rect, colour);
}

SymbolView::SymbolView(Symbol symbol, double size, DynamicColor colour, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_colour(colour)
{
    // Rounds to whole pixels, halves away from zero: 13.5 gives 14. The fixed size keeps a layout
    // from stretching the symbol.
    setFixedSize(int(std::lround(size)), int(std::lround(size)));
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawSymbol(painter, m_symbol, QRectF(rect()), m_colour.in(*this));
}

} // namespace quillon::ui
