#pragma once
// What the input tracker drives on one display's laser overlay: the per-frame trail, the click,
// drag and drag-end marks, the pointer-effect switch and the colour refresh. Points are global
// screen points (y downwards), times seconds on the tracker's clock. Main thread only.

#include <QPointF>
#include <QRectF>

namespace quillon {

class LaserOverlay
{
public:
    virtual ~LaserOverlay() = default;

    // The display's bounds in global points.
    virtual QRectF bounds() const = 0;
    // Off hides everything, empties the trail and removes an open drag mark.
    virtual void setActive(bool active) = 0;
    virtual bool isActive() const = 0;
    virtual void updateTrail(bool lit, QPointF cursor, double now) = 0;
    virtual void clickMark(QPointF point) = 0;
    // Removes an open drag mark, then opens a new one while active.
    virtual void dragMark(QPointF start) = 0;
    virtual bool hasDragMark() const = 0;
    // The open drag mark's line runs on to the point.
    virtual void extendDragMark(QPointF point) = 0;
    // Closes the open drag mark with its ring; nothing without one.
    virtual void ringMark(QPointF end) = 0;
    // Removes the open drag mark without a ring.
    virtual void removeDragMark() = 0;
    virtual void refreshColors() = 0;
    // Takes the overlay off the screen for good.
    virtual void orderOut() = 0;
};

} // namespace quillon
