#pragma once
// The one way a view mirrors in a right-to-left interface. Qt mirrors the order of a layout's
// items, but not the margins a layout or a widget is given, nor what a widget places or paints
// by hand: those are given here from their reading side (leading, trailing) and turned into
// left and right by the widget's direction, again whenever that direction changes.

#include <QMargins>
#include <QRect>

class QLayout;
class QPainter;
class QWidget;

namespace quillon::ui {

struct DirectedMargins
{
    int leading = 0;
    int top = 0;
    int trailing = 0;
    int bottom = 0;
};

// The margins as left and right in the widget's direction.
QMargins visualMargins(const QWidget& widget, DirectedMargins margins);
// Sets the layout's margins, and again whenever `owner` (the widget the layout lays out, or
// will once it is put in place) changes direction. A later call replaces the earlier one.
void setDirectedMargins(QLayout& layout, QWidget& owner, DirectedMargins margins);
// The widget's own contents margins, likewise.
void setDirectedMargins(QWidget& widget, DirectedMargins margins);

// A rectangle measured from the leading edge of `within`, where the widget's direction shows it.
QRect visualRect(const QWidget& widget, const QRect& within, const QRect& logical);
QRectF visualRect(const QWidget& widget, const QRectF& within, const QRectF& logical);
// A leading or trailing alignment as the absolute one the widget's direction makes of it, for a
// painter, whose Qt::AlignLeft means the left.
Qt::Alignment visualAlignment(const QWidget& widget, Qt::Alignment alignment);
// Text the painter lays out from here on runs in the widget's direction.
void paintInDirectionOf(QPainter& painter, const QWidget& widget);

} // namespace quillon::ui
