#pragma once
// A page laid out right to left is its left-to-right form mirrored: every widget at the mirror
// image of its place in its parent, every line of text starting at the mirror image of its start
// and every painted mark over the mirror image of its place in the window. The geometry of a
// rendered window, and what differs between a window and its mirrored form, within a pixel or two
// of rounding.

#include "tests/ui/looks/LookInspection.h"

#include <QRect>
#include <QString>

#include <vector>

class QWidget;

namespace quillon::test {

struct WidgetPlace
{
    QString type;
    QString parentType;
    QRect inParent;
    int parentWidth = 0;
    QRect inWindow;
};

struct PaintedLine
{
    QString text;
    // The innermost widget under the line's middle.
    QString widget;
    QRectF rect;
};

struct PaintedPlace
{
    // The innermost widget under the mark's middle.
    QString widget;
    QRectF rect;
};

struct WindowGeometry
{
    int width = 0;
    std::vector<WidgetPlace> widgets;
    std::vector<PaintedLine> lines;
    std::vector<PaintedPlace> marks;
};

// The shown widgets, the lines of text shown (the runs on one baseline in one clip, which a
// right-to-left line may split and order otherwise) and the painted marks.
// Waits, up to a few seconds, until the window shows the same widgets in the same places for a
// few looks in a row: work a surface posts or times (a layout pass, a focus kept across a
// rebuild) can still show, hide or move one after its first rounds of events.
void settleShownWidgets(const QWidget& window);
WindowGeometry geometryOf(const QWidget& window, const LookRender& render);
// Where `mirrored` is not `original` mirrored, placed in `mirrored`'s window: each widget out of
// place, and the first line and the first mark out of place in each kind of widget, with how
// many more it has. The marks Qt's own widgets paint are their style's, which mirrors them in
// its own way; a symbol's strokes are its own in either direction.
std::vector<Finding> mirrorFindings(const WindowGeometry& original, const WindowGeometry& mirrored);

} // namespace quillon::test
