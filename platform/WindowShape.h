#pragma once
// Without a compositing manager a window's transparent pixels reach the screen as they are
// stored, black, so a translucent window would cover what lies behind it with a black box. Such
// a window takes the shape of what it paints instead: outside the shape the windows behind it
// show, and clicks go through to them. While a compositing manager runs, windows stay unshaped
// and keep their soft edges and shadows.

#include <QImage>
#include <QRegion>

namespace quillon::platform {

// True while no compositing manager runs.
bool windowsNeedShapes();

// The shape of a window that painted `painted` (one pixel per point of the window): its pixels
// that are at least half opaque, or a point outside the window when it painted nothing (an
// empty mask would mean no shape at all).
QRegion paintedShape(const QImage& painted);

} // namespace quillon::platform
