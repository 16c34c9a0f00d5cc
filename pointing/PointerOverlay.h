#pragma once
// The laser overlay of one display: the trail and the click, drag and drag-end marks, painted
// into a window that covers the display, stays above everything, never takes the focus and lets
// every click through (its input shape is empty). Without a window (tests, the preview) it keeps
// the same state and paints into any painter. Main thread only.

#include "pointing/LaserOverlay.h"
#include "pointing/PointerTrail.h"

#include <QPolygonF>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QWindow;

namespace quillon {

class PointerOverlay : public LaserOverlay
{
public:
    enum class Surface { window, none };

    static constexpr double kClickMarkSeconds = 0.9;
    static constexpr double kDragEndSeconds = 1.0;
    static constexpr double kClickRingDiameter = 34;
    static constexpr double kClickDotDiameter = 7;
    static constexpr double kDragDotDiameter = 10;
    static constexpr double kDragRingDiameter = 18;

    PointerOverlay(QRectF bounds, Surface surface);
    ~PointerOverlay() override;

    QRectF bounds() const override { return m_bounds; }
    void setActive(bool active) override;
    bool isActive() const override { return m_active; }
    void updateTrail(bool lit, QPointF cursor, double now) override;
    void clickMark(QPointF point) override;
    void dragMark(QPointF start) override;
    bool hasDragMark() const override { return m_openDrag.has_value(); }
    void extendDragMark(QPointF point) override;
    void ringMark(QPointF end) override;
    void removeDragMark() override;
    void refreshColors() override;
    void orderOut() override;

    // Everything at the last frame's time, in the overlay's own coordinates.
    void paint(QPainter& painter) const;
    const PointerTrail& trail() const { return m_trail; }
    std::size_t markCount() const { return m_marks.size(); }
    QWindow* window() const;

    // A click mark's ring and dot inside a 60 × 60 box at full opacity.
    static void paintClickMark(QPainter& painter, QPointF centre);

private:
    struct Mark
    {
        enum class Kind { click, dragEnd };
        Kind kind;
        QPointF point;
        QPolygonF line; // a drag's line
        QPointF start;  // a drag's start
        double startedAt;
    };
    struct OpenDrag
    {
        QPolygonF line;
        QPointF start;
    };
    class Window;

    QPointF local(QPointF global) const;
    void repaint();

    QRectF m_bounds;
    bool m_active = true;
    PointerTrail m_trail;
    std::optional<OpenDrag> m_openDrag;
    std::vector<Mark> m_marks;
    double m_now = 0;
    std::unique_ptr<Window> m_window;
};

} // namespace quillon
