#pragma once
// The drop targets shown over the whole screen while the pill is dragged: three outlined
// capsules at the bottom, left and right edges, the one the pill would snap to filled and solid,
// and a "drop here" label beside it. The window ignores the mouse and never takes the focus.

#include "pill/PillModel.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>

namespace quillon::pill {

struct SnapLayout
{
    QRectF bottom;
    QRectF left;
    QRectF right;
    QPointF labelCentre;

    const QRectF& target(PillDock dock) const;
};

// The targets stand at the same places whatever the highlight; only the label follows it.
SnapLayout layoutSnap(const QSizeF& area, PillDock highlight);
void paintSnap(QPainter& painter, const QSizeF& area, PillDock highlight);

class SnapOverlay
{
public:
    SnapOverlay();
    ~SnapOverlay();
    // Covers the visible frame (in screen coordinates) with that dock highlighted.
    void show(const QRectF& visibleFrame, PillDock highlight);
    void hide();
    bool isVisible() const;
    PillDock highlight() const { return m_highlight; }

private:
    class View;
    std::unique_ptr<QWidget> m_window; // made at the first drag, kept afterwards
    PillDock m_highlight = PillDock::bottom;
};

} // namespace quillon::pill
