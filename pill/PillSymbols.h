#pragma once
// Equivalent glyphs of the platform symbols the pill draws: the camera of captures, the green
// check mark of the done phase and a notice's icon.

#include <QColor>
#include <QPointF>
#include <QString>

class QPainter;

namespace quillon::pill {

void drawCamera(QPainter& painter, const QPointF& centre, double size, const QColor& color);
void drawCheckSymbol(QPainter& painter, const QPointF& centre);
// A ring with the mark of the symbol named (a camera for the camera symbols).
void drawNoticeIcon(QPainter& painter, const QPointF& centre, const QString& symbol);

} // namespace quillon::pill
