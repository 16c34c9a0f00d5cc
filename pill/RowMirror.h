#pragma once
// A row of the pill runs from its leading edge: its pieces are placed left to right and, in a
// right-to-left interface, reflected about the middle of the row's box, so the first piece stands
// at the right. A piece keeps its own drawing: a glyph is not turned round, and the waveform's
// bars still run from the oldest at the left.

#include <QPointF>
#include <QRectF>

namespace quillon::pill {

class RowMirror
{
public:
    RowMirror(const QRectF& row, Qt::LayoutDirection direction)
        : m_edges(row.left() + row.right())
        , m_reflects(direction == Qt::RightToLeft)
    {
    }

    double x(double x) const { return m_reflects ? m_edges - x : x; }
    QPointF point(const QPointF& at) const { return {x(at.x()), at.y()}; }
    // An empty rectangle stays empty where it is: it marks a piece that is not shown.
    QRectF rect(const QRectF& box) const
    {
        if (!m_reflects || box.isEmpty())
            return box;
        return {x(box.right()), box.top(), box.width(), box.height()};
    }

private:
    double m_edges;
    bool m_reflects;
};

} // namespace quillon::pill
