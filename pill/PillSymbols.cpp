#include "pill/PillSymbols.h"

#include <QPainter>

namespace quillon::pill {

namespace {

const QColor kSystemGreen = QColor(52, 199, 89);

} // namespace

void drawCamera(QPainter& painter, const QPointF& centre, double size, const QColor& color)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QRectF body(centre.x() - size / 2, centre.y() - size * 0.3, size, size * 0.7);
    painter.drawRoundedRect(body, size * 0.12, size * 0.12);
    painter.drawRect(
        QRectF(centre.x() - size * 0.18, body.top() - size * 0.14, size * 0.36, size * 0.16));
    painter.setBrush(QColor(0, 0, 0, 200));
    painter.drawEllipse(QPointF(centre.x(), body.center().y()), size * 0.2, size * 0.2);
    painter.restore();
}

void drawCheckSymbol(QPainter& painter, const QPointF& centre)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSystemGreen);
    painter.drawEllipse(centre, 7.5, 7.5);
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF(
        {centre + QPointF(-3.5, 0), centre + QPointF(-1, 2.5), centre + QPointF(3.5, -2.5)}));
    painter.restore();
}

// An equivalent glyph for the notice's symbol: a ring with the symbol's mark.
void drawNoticeIcon(QPainter& painter, const QPointF& centre, const QString& symbol)
{
    if (symbol.startsWith(u"camera")) {
        drawCamera(painter, centre, 12, QColor::fromRgbF(1, 1, 1, 0.85f));
        return;
    }
    QString mark = QStringLiteral("i");
    if (symbol.contains(u"exclamationmark"))
        mark = QStringLiteral("!");
    else if (symbol.contains(u"uturn"))
        mark = QStringLiteral("↶");
    else if (symbol.startsWith(u"mic"))
        mark = QStringLiteral("●");
    else if (symbol.startsWith(u"keyboard"))
        mark = QStringLiteral("⌘");
    else if (symbol.contains(u"book"))
        mark = QStringLiteral("A");
    painter.save();
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.85f), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 6.5, 6.5);
    QFont markFont;
    markFont.setPixelSize(9);
    markFont.setWeight(QFont::Bold);
    painter.setFont(markFont);
    painter.drawText(QRectF(centre.x() - 6.5, centre.y() - 6.5, 13, 13), Qt::AlignCenter, mark);
    painter.restore();
}

} // namespace quillon::pill
