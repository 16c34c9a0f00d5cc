/*
 * Works out where the panel, the visible shape and the result card stand. The dock chooses the
 * panel's size and the screen edge it touches, and hitRect sets the size from shapeSize against
 * that same edge. A drop point becomes a dock through the anchors. The functions work from their
 * arguments alone; only ResultCardLife keeps something between calls, the time its countdown
 * starts from.
 */
#include "pill/PillDocking.h"

#include <algorithm>
#include <cmath>

namespace quillon::pill {

namespace {

constexpr double kBottomAnchorLift = 23;
constexpr double kSideAnchorInset = 25;
// The card stands this far above the pill panel's bottom edge, or in from the screen's edge.
constexpr double kCardLift = 46;
constexpr double kCardSideInset = 44;

} // namespace

QSizeF panelSize(PillDock dock)
{
    return dock == PillDock::bottom ? kBottomPanelSize : kSidePanelSize;
}

// Only the centred coordinate is rounded; the other one touches the screen edge exactly. On a
// frame of 1440 by 900 at the origin, bottom gives x 420 and y 800, left gives 0 and 290, right
// gives 1060 and 290.
QRectF dockFrame(PillDock dock, const QRectF& vf)
{
    const QSizeF size = panelSize(dock);
    switch (dock) {
    case PillDock::bottom:
        return {std::round(vf.center().x() - size.width() / 2), vf.bottom() - size.height(),
                size.width(), size.height()};
    case PillDock::left:
        return {vf.left(), std::round(vf.center().y() - size.height() / 2), size.width(),
                size.height()};
    case PillDock::right:
        return {vf.right() - size.width(), std::round(vf.center().y() - size.height() / 2),
                size.width(), size.height()};
    }
    return {};
}

std::array<QPointF, 3> dockAnchors(const QRectF& vf)
{
    return {QPointF(vf.center().x(), vf.bottom() - kBottomAnchorLift),
            QPointF(vf.left() + kSideAnchorInset, vf.center().y()),
            QPointF(vf.right() - kSideAnchorInset, vf.center().y())};
}

PillDock nearestDock(const QRectF& vf, const QPointF& point)
{
    const std::array<QPointF, 3> anchors = dockAnchors(vf);
    // Has to list the docks in the order of dockAnchors, because the index of the nearest anchor
    // picks the dock.
    const PillDock docks[] = {PillDock::bottom, PillDock::left, PillDock::right};
    int best = 0;
    double bestDistance = std::hypot(point.x() - anchors[0].x(), point.y() - anchors[0].y());
    for (int i = 1; i < 3; ++i) {
        const double distance = std::hypot(point.x() - anchors[i].x(), point.y() - anchors[i].y());
        // Strictly less, so an equal distance keeps the earlier dock. On a 1440 by 900 frame the
        // point (400, 700) is about 366 from the bottom anchor and 451 from the left one, so
        // bottom wins.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return docks[best];
}

QSizeF shapeSize(const ShapeState& state)
{
    using Kind = PillPhase::Kind;
    const bool bottom = state.dock == PillDock::bottom;
    switch (state.phase) {
    // The width limits of 600 and 380 equal the widths of the bottom and side panels, so a long
    // notice does not reach outside its panel.
    case Kind::notice:
        if (bottom)
            return {std::min(state.noticeWidth, 600.0), state.noticeWrap ? 64.0 : 44.0};
        return {std::min(state.noticeWidth, 380.0), state.noticeWrap ? 80.0 : 44.0};
    case Kind::recording:
        if (bottom)
            return {state.captures > 0 ? 256.0 : 220.0, 44};
        return {50, state.captures > 0 ? 270.0 : 236.0};
    case Kind::idle:
        if (state.hovering)
            return bottom ? QSizeF(150, 44) : QSizeF(50, 70);
        return bottom ? QSizeF(76, 22) : QSizeF(26, 80);
    // No size means hitRect returns an empty rectangle, which contains no point.
    case Kind::starting:
    case Kind::processing:
    case Kind::done:
        return {0, 0};
    }
    return {0, 0};
}

QRectF hitRect(const ShapeState& state, const QRectF& panel)
{
    // During a drag the whole panel counts, so the pointer does not lose the pill by leaving its
    // small shape.
    if (state.dragging)
        return panel;
    const QSizeF size = shapeSize(state);
    switch (state.dock) {
    case PillDock::bottom:
        // With captures, a recording pill is 256 by 44; in a panel at (420, 800) of 600 by 100 it
        // lies at x 592 and y 856.
        return {panel.center().x() - size.width() / 2, panel.bottom() - size.height(), size.width(),
                size.height()};
    case PillDock::left:
        return {panel.left(), panel.center().y() - size.height() / 2, size.width(), size.height()};
    case PillDock::right:
        return {panel.right() - size.width(), panel.center().y() - size.height() / 2, size.width(),
                size.height()};
    }
    return {};
}

QRectF resultCardFrame(PillDock dock, const QRectF& pill, const QRectF& vf, const QSizeF& card)
{
    const double w = card.width();
    const double h = card.height();
    if (dock == PillDock::bottom)
        return {std::round(pill.center().x() - w / 2), pill.bottom() - kCardLift - h, w, h};
    // At a side the inset counts from the screen's edge, not from the pill's frame.
    const double x =
        dock == PillDock::left ? vf.left() + kCardSideInset : vf.right() - kCardSideInset - w;
    double y = std::round(pill.center().y() - h / 2);
    // Not below the screen's bottom, and then, for a card taller than the screen, not above its
    // top.
    y = std::max(std::min(y, vf.bottom() - h), vf.top());
    return {x, y, w, h};
}

// Each tick with the pointer or the keyboard at the card restarts the full wait: last seen at 10,
// it closes at the first tick after 15. An edited card stays open however long it waits. shownAt
// starts at 0, so it has to be set in the time base of now when the card opens.
bool ResultCardLife::tickCloses(double now, bool pointerAtCard, bool key, bool touched)
{
    if (pointerAtCard || key) {
        shownAt = now;
        return false;
    }
    return now - shownAt > kResultCardLife && !touched;
}

bool followsPointer(bool sameScreen, bool hovering, const QRectF& panelFrame,
                    const QPointF& pointer)
{
    if (sameScreen || hovering)
        return false;
    // Grown around the whole panel, not just the visible shape. A panel spanning x 420 to 1020
    // holds the pill while the pointer is between 340 and 1100 and as near vertically, even if
    // that is already on the neighbouring screen.
    const QRectF near =
        panelFrame.adjusted(-kNoJumpMargin, -kNoJumpMargin, kNoJumpMargin, kNoJumpMargin);
    return !near.contains(pointer);
}

} // namespace quillon::pill
