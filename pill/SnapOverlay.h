#pragma once
// The drop targets shown over the whole screen while the pill is dragged: three outlined
// capsules at the bottom, left and right edges, the one the pill would snap to filled and solid,
// and a "drop here" label beside it. When the highlight moves to another dock the label slides
// to its new place and the targets' styles cross over, along an ease-out curve of 0.15 s. The
// window ignores the mouse and never takes the focus.

#include "core/Timer.h"
#include "pill/PillModel.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

namespace quillon::pill {

struct SnapLayout
{
    QRectF bottom;
    QRectF left;
    QRectF right;
    QPointF labelCentre;

    const QRectF& target(PillDock dock) const;
};

inline constexpr double kSnapHighlightSeconds = 0.15;

// The highlight on its way from another dock: the eased share of the way it has come.
struct SnapChange
{
    PillDock from = PillDock::bottom;
    double progress = 1;
};
// The share of the way `age` seconds after the highlight changed.
double snapChangeProgress(double age);

// The targets stand at the same places whatever the highlight; only the label follows it.
SnapLayout layoutSnap(const QSizeF& area, PillDock highlight,
                      std::optional<SnapChange> change = std::nullopt);
void paintSnap(QPainter& painter, const QSizeF& area, PillDock highlight,
               std::optional<SnapChange> change = std::nullopt);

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
    // The change of highlight under way now, on the clock's uptime.
    std::optional<SnapChange> change() const;

private:
    class View;
    std::unique_ptr<QWidget> m_window; // made at the first drag, kept afterwards
    PillDock m_highlight = PillDock::bottom;
    PillDock m_from = PillDock::bottom;
    double m_changedAt = 0;
    Timer m_animation; // redraws while the highlight moves
};

} // namespace quillon::pill
