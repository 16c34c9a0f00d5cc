#pragma once
// Where the pill stands: the panel's frame for each dock on a screen, the dock nearest to a
// point, the rectangle of the pill's visible shape by phase (where clicks reach it and the
// pointer counts as hovering), and whether the pill follows the pointer to another screen.
// Screen coordinates in points, y growing downwards.

#include "pill/PillModel.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace quillon::pill {

inline constexpr QSizeF kBottomPanelSize{600, 100};
inline constexpr QSizeF kSidePanelSize{380, 320};
// The pill does not move to another screen while the pointer is this near to it.
inline constexpr double kNoJumpMargin = 80;

QSizeF panelSize(PillDock dock);
// The panel's frame for the dock on a screen of this visible frame: the dock's fixed size,
// whatever the phase shows.
QRectF dockFrame(PillDock dock, const QRectF& visibleFrame);
// The snap anchors of a screen, in the order bottom, left, right.
std::array<QPointF, 3> dockAnchors(const QRectF& visibleFrame);
// The dock whose anchor is nearest to the point; ties go to the earlier one.
PillDock nearestDock(const QRectF& visibleFrame, const QPointF& point);

struct ShapeState
{
    PillPhase::Kind phase = PillPhase::Kind::idle;
    bool hovering = false;
    int captures = 0;
    double noticeWidth = 0;
    bool noticeWrap = false;
    PillDock dock = PillDock::bottom;
    bool dragging = false;
};

// The size of the visible shape; empty when the pill shows nothing to click.
QSizeF shapeSize(const ShapeState& state);
// The visible shape inside the panel's frame.
QRectF hitRect(const ShapeState& state, const QRectF& panelFrame);

// Where the result card of this size stands beside the pill: above it at the bottom, towards the
// middle of the screen at a side, vertically centred on the pill and kept on the visible frame.
QRectF resultCardFrame(PillDock dock, const QRectF& pillFrame, const QRectF& visibleFrame,
                       const QSizeF& cardSize);

// The result card closes this long after the pointer left it, unless it was edited; the pointer
// counts as at the card within the margin around it.
inline constexpr double kResultCardLife = 5.0;
inline constexpr double kResultCardMargin = 8.0;

// Whether an open card closes at this tick; `shownAt` moves on while the pointer is at the card
// or the card has the keyboard.
struct ResultCardLife
{
    double shownAt = 0;
    bool tickCloses(double now, bool pointerAtCard, bool key, bool touched);
};

// Whether a placement without force moves the pill to the screen under the pointer.
bool followsPointer(bool sameScreen, bool hovering, const QRectF& panelFrame,
                    const QPointF& pointer);

} // namespace quillon::pill
