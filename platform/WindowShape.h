#pragma once
// Without a compositing manager a window's transparent pixels reach the screen as they are
// stored, black, so a translucent window would cover what lies behind it with a black box. Such
// a window takes the shape of what it paints instead: outside the shape the windows behind it
// show, and clicks go through to them. While a compositing manager runs, windows stay unshaped
// and keep their soft edges and shadows.

#include <QImage>
#include <QRegion>

class QWindow;

namespace quillon::platform {

// True while no compositing manager runs.
bool windowsNeedShapes();

// The shape of a window that painted `painted` (one pixel per point of the window): its pixels
// that are at least half opaque, or a point outside the window when it painted nothing (an
// empty mask would mean no shape at all).
QRegion paintedShape(const QImage& painted);

// Where a window takes the pointer's clicks: inside `region` (in the window's own coordinates)
// only; a click elsewhere on it reaches the windows below. Set on the window server, so it holds
// from the moment it is set, whatever the pointer does before the program next looks.
// Nothing on a display without input shapes (offscreen).
void setInputRegion(QWindow& window, const QRegion& region);

// A region of a window's own coordinates in the pixels of the window server, `ratio` pixels to
// the point (the window's device pixel ratio): each rectangle takes every pixel it touches, so
// no sliver of it is lost to rounding.
QRegion inDevicePixels(const QRegion& region, double ratio);

} // namespace quillon::platform
