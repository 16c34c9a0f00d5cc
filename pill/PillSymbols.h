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
// An equivalent glyph of the notice symbol named, 13 points square; the interface's information
// icon for a symbol without one.
void drawNoticeIcon(QPainter& painter, const QPointF& centre, const QString& symbol);

} // namespace quillon::pill
